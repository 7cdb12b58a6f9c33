#include "support/partial_turn.h"

std::vector<std::string> PlayPartialTurn(int /*p*/) { return {}; }

PartialTurnDriver::PartialTurnDriver(int seat) : seat_(seat) {}
PartialTurnDriver::~PartialTurnDriver() = default;

int PartialTurnDriver::PlayTurns(int /*n*/, const std::function<bool()>& /*until*/) { return 0; }
