// Records the events the rules log, with their arguments made readable when they are logged: a
// unit's name is copied before the unit may be deleted, a territory becomes its number. Two runs
// of the same game give equal records even when their pools are ordered differently.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct RecordedEvent {
  int seat;
  int event;
  std::string a, b, c, d;  // "T3" a territory, "U:name" a unit's name, a text, or a number
  intptr_t x1, x2;         // the two extra values
  bool operator==(const RecordedEvent&) const = default;
};

// Installs itself as the event hook while it lives; a hook installed before keeps being called.
class EventRecorder {
 public:
  EventRecorder();
  ~EventRecorder();
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  // The events of that code, in the order logged; for seat only when seat is 0..6.
  std::vector<RecordedEvent> Of(int event, int seat = -1) const;
  int Count(int event, int seat = -1) const { return static_cast<int>(Of(event, seat).size()); }

  std::vector<RecordedEvent> events;

 private:
  std::function<void(int, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)>
      previous_;
};

// One argument as the recorder writes it.
std::string DescribeEventArg(intptr_t v);
