// The special-event texts: string numbers by race, event and variant. The texts themselves, a
// printf format each whose arguments depend on the event (see _AISpecialEvent), are in the
// program's string table.
#include "ai/ai_chat.h"
#include "platform/program_resources.h"

const uint16_t aiSpecialText[CHAT_RACES][TOTAL_AI_EVENTS][3] = {
    // ChCh't
    {
        {6001, 6002, 6003},  // AE_WAR
        {6004, 6005, 6006},  // AE_PEACE
        {6007, 6008, 6009},  // AE_ALLY
        {6010, 6011, 6012},  // AE_MUST_ALLY
        {6013, 6014, 6015},  // AE_WANT_RESOURCE
        {6016, 6017, 6018},  // AE_SUCCESS_DEFEND
        {6019, 6020, 6021},  // AE_LOST_TER
        {6022, 6023, 6024},  // AE_ATTACK_YOU
        {6025, 6026, 6027},  // AE_SPY_ON_YOU
        {6160, 6161, 6162},  // AE_BREAK_ALLY
        {7160, 7161, 7162},  // AE_TAKE_SHRINE
    },
    // Cyth
    {
        {6028, 6029, 6030},  // AE_WAR
        {6031, 6032, 6033},  // AE_PEACE
        {6034, 6035, 6036},  // AE_ALLY
        {6037, 6038, 6039},  // AE_MUST_ALLY
        {6040, 6041, 6042},  // AE_WANT_RESOURCE
        {6043, 6044, 6045},  // AE_SUCCESS_DEFEND
        {6046, 6047, 6048},  // AE_LOST_TER
        {6049, 6050, 6051},  // AE_ATTACK_YOU
        {6052, 6053, 6054},  // AE_SPY_ON_YOU
        {6193, 6194, 6195},  // AE_BREAK_ALLY
        {7193, 7194, 7195},  // AE_TAKE_SHRINE
    },
    // Human
    {
        {6055, 6056, 6057},  // AE_WAR
        {6058, 6059, 6060},  // AE_PEACE
        {6061, 6062, 6063},  // AE_ALLY
        {6064, 6065, 6066},  // AE_MUST_ALLY
        {6067, 6068, 6069},  // AE_WANT_RESOURCE
        {6070, 6071, 6072},  // AE_SUCCESS_DEFEND
        {6073, 6074, 6075},  // AE_LOST_TER
        {6076, 6077, 6078},  // AE_ATTACK_YOU
        {6079, 6080, 6081},  // AE_SPY_ON_YOU
        {6196, 6197, 6198},  // AE_BREAK_ALLY
        {7196, 7197, 7198},  // AE_TAKE_SHRINE
    },
    // Maug
    {
        {6082, 6083, 6084},  // AE_WAR
        {6085, 6086, 6087},  // AE_PEACE
        {6088, 6089, 6090},  // AE_ALLY
        {6091, 6092, 6093},  // AE_MUST_ALLY
        {6094, 6095, 6096},  // AE_WANT_RESOURCE
        {6097, 6098, 6099},  // AE_SUCCESS_DEFEND
        {6100, 6101, 6102},  // AE_LOST_TER
        {6103, 6104, 6105},  // AE_ATTACK_YOU
        {6106, 6107, 6108},  // AE_SPY_ON_YOU
        {6199, 6200, 6201},  // AE_BREAK_ALLY
        {7199, 7200, 7201},  // AE_TAKE_SHRINE
    },
    // Re'lu
    {
        {6109, 6110, 6111},  // AE_WAR
        {6112, 6113, 6114},  // AE_PEACE
        {6115, 6116, 6117},  // AE_ALLY
        {6118, 6119, 6120},  // AE_MUST_ALLY
        {6121, 6122, 6123},  // AE_WANT_RESOURCE
        {6124, 6125, 6126},  // AE_SUCCESS_DEFEND
        {6127, 6128, 6129},  // AE_LOST_TER
        {6130, 6131, 6132},  // AE_ATTACK_YOU
        {6133, 6134, 6135},  // AE_SPY_ON_YOU
        {6202, 6203, 6204},  // AE_BREAK_ALLY
        {7202, 7203, 7204},  // AE_TAKE_SHRINE
    },
    // Tarth
    {
        {6136, 6137, 6138},  // AE_WAR
        {6139, 6140, 6141},  // AE_PEACE
        {6142, 6143, 6144},  // AE_ALLY
        {6145, 6146, 6147},  // AE_MUST_ALLY
        {6148, 6149, 6150},  // AE_WANT_RESOURCE
        {6151, 6152, 6153},  // AE_SUCCESS_DEFEND
        {6154, 6155, 6156},  // AE_LOST_TER
        {6157, 6158, 6159},  // AE_ATTACK_YOU
        {6163, 6164, 6165},  // AE_SPY_ON_YOU
        {6205, 6206, 6207},  // AE_BREAK_ALLY
        {7205, 7206, 7207},  // AE_TAKE_SHRINE
    },
    // Uva Mosk
    {
        {6166, 6167, 6168},  // AE_WAR
        {6169, 6170, 6171},  // AE_PEACE
        {6172, 6173, 6174},  // AE_ALLY
        {6175, 6176, 6177},  // AE_MUST_ALLY
        {6178, 6179, 6180},  // AE_WANT_RESOURCE
        {6181, 6182, 6183},  // AE_SUCCESS_DEFEND
        {6184, 6185, 6186},  // AE_LOST_TER
        {6187, 6188, 6189},  // AE_ATTACK_YOU
        {6190, 6191, 6192},  // AE_SPY_ON_YOU
        {6208, 6209, 6210},  // AE_BREAK_ALLY
        {7208, 7209, 7210},  // AE_TAKE_SHRINE
    },
};

const char* SpecialEventText(int number) {
  // Each call loads into the one buffer, which its caller reads before asking again.
  static char text[512];
  if (number <= 0) return nullptr;
  return plat::LoadStringA(0, static_cast<uint32_t>(number), text, sizeof text) > 0 ? text : nullptr;
}
