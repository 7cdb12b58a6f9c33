/*
 * Reads voice lists and turns text into samples. SpeakHeadLine forks a child, in which
 * SpeakInThisProcess starts the synthesiser, gathers its output through Collect, applies the
 * voice's effect and scales the result to bytes. The parent reads a status byte and then samples
 * or a reason from the pipe, and reaps the child.
 */
#include "tools/head_voice.h"

#include <espeak-ng/speak_lib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tools/asset_command.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The synthesiser calls this with each chunk of sound; user_data is the vector given to
// espeak_Synth. The closing call has a null wav and adds nothing. Returning 0 lets synthesis go
// on.
int Collect(short* wav, int count, espeak_EVENT* events) {
  if (wav != nullptr && count > 0 && events != nullptr && events->user_data != nullptr) {
    auto* out = static_cast<std::vector<double>*>(events->user_data);
    for (int i = 0; i < count; ++i) out->push_back(wav[i] / 32768.0);
  }
  return 0;
}

// The synthesiser; its output rate must be ours.
bool Synthesiser(std::string* why) {
  // Without the DONT_EXIT flag the library would end the process itself when its data is missing.
  const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  if (rate > 0) espeak_SetSynthCallback(Collect);
  if (rate != static_cast<int>(kHeadVoiceRate)) {
    *why = rate <= 0 ? "the speech synthesiser cannot start" : "the speech synthesiser speaks at " + std::to_string(rate) + " Hz";
    return false;
  }
  return true;
}

// Works on the wave in place. Results may pass -1..1, since the caller scales by the peak
// afterwards.
bool ApplyEffect(const HeadVoice& voice, std::vector<double>& s, std::string* why) {
  const std::string& e = voice.effect;
  const int a = voice.amount;
  const size_t n = s.size();
  if (e == "ring") {
    // The absolute sine repeats every 1/a seconds, so the factor swings between 0.35 and 1 a times
    // a second.
    for (size_t i = 0; i < n; ++i) s[i] *= 0.35 + 0.65 * std::fabs(std::sin(kPi * a * static_cast<double>(i) / kHeadVoiceRate));
  } else if (e == "echo") {
    // 100 ms is 2205 samples; the wave grows by that much so the echo's tail is kept.
    const size_t d = static_cast<size_t>(a) * kHeadVoiceRate / 1000;
    s.resize(n + d, 0.0);
    // Runs from the end down so that s[i - d] is still the dry sample; going up would feed echoes
    // into further echoes.
    for (size_t i = n + d; i-- > d;) s[i] += 0.5 * s[i - d];
  } else if (e == "tremolo") {
    for (size_t i = 0; i < n; ++i) s[i] *= 0.7 + 0.3 * std::sin(2 * kPi * a * static_cast<double>(i) / kHeadVoiceRate);
  } else if (e == "crush") {
    // 4 bits give 8 steps per unit: 0.3 becomes 2.4, rounds to 2 and comes out as 0.25.
    const double steps = std::ldexp(1.0, std::clamp(a, 2, 8) - 1);
    for (double& v : s) v = std::round(v * steps) / steps;
  } else if (e == "growl") {
    const double gain = a / 10.0;
    for (double& v : s) v = std::tanh(v * gain) / std::tanh(gain);
  } else if (e == "muffle" || e == "thin") {
    const size_t w = static_cast<size_t>(std::max(1, a));
    std::vector<double> avg(n, 0.0);
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
      sum += s[i];
      // The running sum drops the sample that leaves the window. The first w - 1 averages still
      // divide by w, so the average fades in from silence.
      if (i >= w) sum -= s[i - w];
      avg[i] = sum / static_cast<double>(w);
    }
    for (size_t i = 0; i < n; ++i) s[i] = e == "muffle" ? avg[i] : s[i] - avg[i];
  } else if (e == "chorus") {
    const std::vector<double> dry = s;
    const double depth = static_cast<double>(a) * kHeadVoiceRate / 1000.0;
    for (size_t i = 0; i < n; ++i) {
      // The delay sways between 0 and a ms, once every 1.25 seconds. It reads from the dry copy
      // because s is overwritten as the loop goes.
      const double d = depth * (0.5 + 0.5 * std::sin(2 * kPi * 0.8 * static_cast<double>(i) / kHeadVoiceRate));
      const double at = static_cast<double>(i) - d;
      const double wet = at >= 0 ? dry[static_cast<size_t>(at)] : 0.0;
      s[i] = 0.65 * dry[i] + 0.5 * wet;
    }
  } else {
    *why = "unknown effect " + e;
    return false;
  }
  return true;
}

}  // namespace

// A bad line stops the reading, with the voices before it left in the list. The effect's name is
// not checked here but in ApplyEffect.
bool ReadHeadVoices(const std::string& path, std::vector<HeadVoice>* voices, std::string* why) {
  voices->clear();
  std::vector<ListLine> lines;
  if (!ReadListLines(path, &lines, why)) return false;
  for (const ListLine& line : lines) {
    std::istringstream in(line.text);
    HeadVoice v;
    std::string extra;
    // Reading a seventh word must fail, so trailing text makes the line an error.
    if (!(in >> v.speaker >> v.variant >> v.pitch >> v.rate >> v.effect >> v.amount) || (in >> extra) ||
        v.speaker.size() != 2 || v.pitch < 0 || v.pitch > 99 || v.rate < 80 || v.rate > 450 || v.amount < 0 || v.amount > 1000) {
      *why = path + ":" + std::to_string(line.number) + ": expected SPEAKER VARIANT PITCH RATE EFFECT AMOUNT";
      return false;
    }
    voices->push_back(std::move(v));
  }
  return true;
}

namespace {

bool SpeakInThisProcess(const HeadVoice& voice, const std::string& text, std::vector<uint8_t>* samples, std::string* why) {
  samples->clear();
  if (!Synthesiser(why)) return false;
  if (espeak_SetVoiceByName(voice.variant.c_str()) != EE_OK) {
    *why = "the speech synthesiser has no voice " + voice.variant;
    return false;
  }
  espeak_SetParameter(espeakRATE, voice.rate, 0);
  espeak_SetParameter(espeakPITCH, voice.pitch, 0);
  espeak_SetParameter(espeakRANGE, 50, 0);
  espeak_SetParameter(espeakVOLUME, 100, 0);
  std::vector<double> wave;
  // The synthesiser draws its noise from the C library's generator.
  std::srand(1);
  // The length counts the closing zero byte. The wave's address goes along as user data for
  // Collect to fill.
  if (espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &wave) != EE_OK ||
      espeak_Synchronize() != EE_OK) {
    *why = "the speech synthesiser failed on \"" + text + "\"";
    return false;
  }
  if (!ApplyEffect(voice, wave, why)) return false;
  // Loudness evened out between voices: the peak at nine tenths of full scale.
  double peak = 0;
  for (double v : wave) peak = std::max(peak, std::fabs(v));
  // A silent wave gets gain 0, avoiding a division by zero, and comes out as all 128.
  const double gain = peak > 0 ? 0.9 / peak : 0.0;
  samples->reserve(wave.size());
  // With a peak of 0.5 the gain is 1.8, so that peak becomes 114 and is stored as 242, or as 14
  // when negative.
  for (double v : wave) samples->push_back(static_cast<uint8_t>(std::clamp(128 + static_cast<int>(std::lround(v * gain * 127.0)), 0, 255)));
  return true;
}

}  // namespace

// The synthesiser keeps state from one line to the next (and cannot be started a second time in a
// process), so a line would sound a little different after another: each line is spoken in a
// child process of its own, which hands back the samples through a pipe.
bool SpeakHeadLine(const HeadVoice& voice, const std::string& text, std::vector<uint8_t>* samples, std::string* why) {
  samples->clear();
  int fds[2];
  if (pipe(fds) != 0) {
    *why = std::string("no pipe: ") + std::strerror(errno);
    return false;
  }
  // The child inherits a copy of unwritten stdio buffers; emptying them first keeps text from
  // being written twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    *why = std::string("cannot start a process: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    std::vector<uint8_t> out;
    std::string failure;
    const bool ok = SpeakInThisProcess(voice, text, &out, &failure);
    // A status byte, then the samples or the reason.
    std::string message(1, ok ? '\1' : '\0');
    message += ok ? std::string(out.begin(), out.end()) : failure;
    size_t at = 0;
    // A write to a pipe may take only part of the message, so it goes on from where the last one
    // stopped.
    while (at < message.size()) {
      const ssize_t put = write(fds[1], message.data() + at, message.size() - at);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) _exit(1);
      at += static_cast<size_t>(put);
    }
    // _exit skips the exit handlers and buffer flushing the child inherited from the parent.
    _exit(0);
  }
  // The parent's write end must be closed, or the read below would never see the end of the data.
  close(fds[1]);
  std::vector<uint8_t> got;
  uint8_t buffer[65536];
  // Read to the end before waiting: 3 seconds of speech is 66150 bytes, which can overfill the
  // pipe, and the child would then block while the parent waited for it.
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.insert(got.end(), buffer, buffer + n);
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child that crashed or could not write its message lands here. The empty check also guards
  // got[0] below.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got.empty()) {
    *why = "the speech process failed on \"" + text + "\"";
    return false;
  }
  if (got[0] != 1) {
    *why = std::string(got.begin() + 1, got.end());
    return false;
  }
  samples->assign(got.begin() + 1, got.end());
  return true;
}
