// The special-event texts: a printf format per string number. The arguments each format takes
// depend on its event (see _AISpecialEvent); the table is kept in ascending number order.
#include <algorithm>
#include <iterator>

#include "ai/ai_chat.h"

namespace {

struct SpecialText {
  uint16_t number;
  const char* text;
};

constexpr SpecialText kSpecialTexts[] = {
    {6001, "The %s hive rises as one against the %s."},
    {6002, "Hear the swarm: the %s go to war with the %s."},
    {6003, "The %s have counted the %s and found them wanting. War."},
    {6004, "The %s hive rests its claws. Let there be peace."},
    {6005, "The swarm of the %s returns to its nests. Peace."},
    {6006, "The %s will trouble you no longer. The hive wants peace."},
    {6007, "The %s have stung us. Fly with the hive against them."},
    {6008, "Join the swarm: the %s attacked our brood."},
    {6009, "The hive asks your help. Strike the %s with us."},
    {6010, "The %s grow too strong. Every hive must turn on them now."},
    {6011, "If the %s are not stopped, all nests fall. Stand with us."},
    {6012, "The %s are close to ruling this world. Fight them with the hive."},
    {6013, "The hive hungers for %s. Send us %d and be remembered."},
    {6014, "Our brood lacks %s. We ask for %d."},
    {6015, "Trade with the hive: we want %s, %d of it."},
    {6016, "Your warriors broke against our nests in %s."},
    {6017, "The hive held %s. Count your dead."},
    {6018, "You came for %s and the swarm sent you away."},
    {6019, "You took %s from the hive. The hive does not forget."},
    {6020, "%s was a nest of ours. You will pay for it."},
    {6021, "The brood of %s cries out against you."},
    {6022, "The swarm is flying toward %s."},
    {6023, "Soon the hive will cover %s."},
    {6024, "Look to %s. The hive is coming."},
    {6025, "Our watchers have counted your %s in %s."},
    {6026, "The hive sees your %s at %s."},
    {6027, "Nothing in %s is hidden from us. We saw it in %s."},
    {6028, "Calculation complete. The %s are at war with the %s."},
    {6029, "The %s have judged the %s a threat. War is the answer."},
    {6030, "It is logical. The %s will now destroy the %s."},
    {6031, "The %s see no further profit in war. Peace."},
    {6032, "Our figures favour peace. The %s stand down."},
    {6033, "The %s offer an end to this war."},
    {6034, "The %s attacked us. Our interests and yours now agree."},
    {6035, "Assist us against the %s. It is the rational course."},
    {6036, "The %s are a shared problem. Help us remove it."},
    {6037, "The projections are clear: the %s will win unless we all act."},
    {6038, "Unless the %s are checked, every other player loses. Ally with us."},
    {6039, "The %s are near victory. Cooperation is now required."},
    {6040, "We require %s. Quantity: %d."},
    {6041, "Our stores of %s are short. Send %d."},
    {6042, "A request: %s, %d units. You will be repaid."},
    {6043, "Your assault on %s failed, as predicted."},
    {6044, "%s remains ours. Your losses were considerable."},
    {6045, "The defence of %s was never in doubt."},
    {6046, "The loss of %s has been noted. So has its cause."},
    {6047, "You took %s. The account will be settled."},
    {6048, "%s is recorded as stolen. By you."},
    {6049, "Our forces are assigned to %s."},
    {6050, "%s has been selected as our next objective."},
    {6051, "Expect us at %s."},
    {6052, "We have catalogued your %s in %s."},
    {6053, "Observation: one %s, located in %s."},
    {6054, "Your %s in %s has been studied closely."},
    {6055, "The %s have declared war on the %s."},
    {6056, "Enough talk. The %s are at war with the %s."},
    {6057, "The %s will answer the %s by force of arms."},
    {6058, "The %s are ready to talk peace."},
    {6059, "Let us end this. The %s offer peace."},
    {6060, "The %s have had enough of war. Shall we stop?"},
    {6061, "The %s attacked us without cause. Will you stand with us?"},
    {6062, "We need allies against the %s."},
    {6063, "Help us push back the %s and we will not forget it."},
    {6064, "The %s are about to take this planet. We have to work together."},
    {6065, "If nobody stops the %s, the game is theirs. Join us."},
    {6066, "Put old quarrels aside: the %s must be stopped."},
    {6067, "We are short of %s. Could you spare %d?"},
    {6068, "We would gladly take some %s off your hands, about %d."},
    {6069, "Any %s to spare? We need %d."},
    {6070, "Our garrison held %s. Try again if you dare."},
    {6071, "You did not take %s. Not this time."},
    {6072, "%s stands. Your attack was beaten off."},
    {6073, "You have taken %s from us. We will be back."},
    {6074, "%s was ours. We will not forget that."},
    {6075, "Losing %s hurts. You will hear from us."},
    {6076, "Our troops are moving on %s."},
    {6077, "%s is our next target."},
    {6078, "Keep an eye on %s. We are coming."},
    {6079, "Nice %s you have in %s."},
    {6080, "Our agents report a %s in %s."},
    {6081, "We know all about your %s in %s."},
    {6082, "The %s smash the %s! War!"},
    {6083, "The %s are bored. Time to crush the %s."},
    {6084, "The %s come for the %s. Run!"},
    {6085, "The %s stop fighting. For now."},
    {6086, "The %s are tired. Peace."},
    {6087, "Fine. The %s make peace. Do not push it."},
    {6088, "The %s hit us. Help us hit them back."},
    {6089, "Fight the %s with us! Big fight!"},
    {6090, "The %s hurt us. You help, we share the loot."},
    {6091, "The %s get too big. Everybody hit them!"},
    {6092, "The %s win soon if we do nothing. Fight them!"},
    {6093, "Stop the %s or they eat us all."},
    {6094, "Give us %s. %d, now."},
    {6095, "We want %s. %d is good."},
    {6096, "The Maug need %s. Send %d."},
    {6097, "You hit %s. We hit back harder."},
    {6098, "We kept %s. Ha!"},
    {6099, "You lost at %s. Weak!"},
    {6100, "You took %s. We smash you for it."},
    {6101, "%s was ours! We remember."},
    {6102, "Give back %s or suffer."},
    {6103, "We go to %s now."},
    {6104, "%s is next. Big smash."},
    {6105, "Watch %s. We come soon."},
    {6106, "We saw your %s in %s. Looks easy to break."},
    {6107, "Our sneaks found a %s at %s."},
    {6108, "A %s in %s? We know. We watch."},
    {6109, "The %s must walk the path of war against the %s."},
    {6110, "With sorrow, the %s take up arms against the %s."},
    {6111, "Balance requires it: the %s oppose the %s."},
    {6112, "The %s seek harmony again. Let there be peace."},
    {6113, "The %s lay down their weapons."},
    {6114, "Peace, friend. The %s are done with war."},
    {6115, "The %s have disturbed the balance. Help us restore it."},
    {6116, "Stand beside us against the %s."},
    {6117, "The %s struck at us. Join us in answering them."},
    {6118, "The %s would rule alone. All must resist them."},
    {6119, "Harmony fails if the %s win. Join us."},
    {6120, "The %s are near victory. We must stand together."},
    {6121, "We are in need of %s. %d would restore our balance."},
    {6122, "Could you share %s with us? %d would do."},
    {6123, "Our people lack %s. We ask for %d."},
    {6124, "%s was protected. Your attack has failed."},
    {6125, "The people of %s endured your attack."},
    {6126, "Your warriors found %s well guarded."},
    {6127, "%s has been torn from us. We grieve, and we remember."},
    {6128, "You took %s. The balance will be set right."},
    {6129, "The loss of %s weighs upon us."},
    {6130, "Our path leads to %s."},
    {6131, "We turn our eyes toward %s."},
    {6132, "%s shall soon know our presence."},
    {6133, "We have seen your %s in %s."},
    {6134, "Our seers looked upon your %s in %s."},
    {6135, "Your %s in %s is known to us."},
    {6136, "The %s declare war on the %s. Honour demands it."},
    {6137, "The %s march against the %s."},
    {6138, "The %s have drawn their blades against the %s."},
    {6139, "The %s sheathe their blades. Peace."},
    {6140, "The %s grant peace. Use it well."},
    {6141, "An honourable peace is offered by the %s."},
    {6142, "The %s have attacked us. Fight beside us."},
    {6143, "Join our legions against the %s."},
    {6144, "The %s struck first. Help us strike back."},
    {6145, "The %s are near victory. Every army must turn on them."},
    {6146, "If the %s win, none of us keeps honour. Fight them."},
    {6147, "March with us against the %s before it is too late."},
    {6148, "Our legions need %s. Send %d."},
    {6149, "We ask for %s: %d."},
    {6150, "Supply us with %s, %d of it, and we will remember."},
    {6151, "Our soldiers held %s. Yours did not."},
    {6152, "%s did not fall. Your attack was a disgrace."},
    {6153, "You broke yourselves on the walls of %s."},
    {6154, "You took %s. We will take it back."},
    {6155, "%s is lost, for now."},
    {6156, "The fall of %s will be avenged."},
    {6157, "Our legions are marching on %s."},
    {6158, "%s will be ours."},
    {6159, "Prepare %s for a siege."},
    {6160, "Leave the %s. The hive would make a better friend."},
    {6161, "The %s will fail you. Join the swarm instead."},
    {6162, "Break with the %s and the hive will shelter you."},
    {6163, "Our scouts have seen your %s in %s."},
    {6164, "A %s in %s. We have marked it."},
    {6165, "We know of your %s in %s."},
    {6166, "The %s have waited long. Now they make war on the %s."},
    {6167, "Like the tide, the %s turn against the %s."},
    {6168, "The %s will grow over the %s. War."},
    {6169, "The %s grow quiet again. Peace."},
    {6170, "The season of war is over for the %s."},
    {6171, "The %s will rest. Let us have peace."},
    {6172, "The %s have cut us. Help us heal by fighting them."},
    {6173, "Grow with us against the %s."},
    {6174, "The %s harmed our roots. Stand with us."},
    {6175, "The %s spread too fast. All must cut them back."},
    {6176, "The %s will cover the world unless we stand together."},
    {6177, "Join us, or the %s will choke us all."},
    {6178, "We lack %s. %d would help us grow."},
    {6179, "Our roots thirst for %s. Send %d."},
    {6180, "Share %s with us: %d."},
    {6181, "%s did not fall. Our roots hold fast."},
    {6182, "You could not take %s."},
    {6183, "%s remains with us. Your attack withered."},
    {6184, "%s has been taken from us. We will grow it back."},
    {6185, "You took %s. We are patient, and we remember."},
    {6186, "The loss of %s is a wound that will not close."},
    {6187, "We are slowly moving toward %s."},
    {6188, "Our growth will reach %s."},
    {6189, "%s lies in our path."},
    {6190, "We have seen your %s growing in %s."},
    {6191, "Our roots reach under your %s in %s."},
    {6192, "Your %s in %s is known to us."},
    {6193, "The %s are a poor investment. Leave them and join us."},
    {6194, "End your pact with the %s. Our terms are better."},
    {6195, "The %s will not last. Choose us instead."},
    {6196, "Your friends the %s are not worth it. Join us."},
    {6197, "Drop the %s. We can offer you more."},
    {6198, "The %s will let you down. Ally with us instead."},
    {6199, "The %s are weak. Leave them. Come with us."},
    {6200, "Why friends with the %s? Be friends with us."},
    {6201, "Dump the %s. We are stronger."},
    {6202, "The %s lead you astray. Walk with us instead."},
    {6203, "Leave the %s. Our friendship is truer."},
    {6204, "There is no harmony with the %s. Join us."},
    {6205, "The %s have no honour. Leave them and join us."},
    {6206, "Break with the %s. Our legions are better friends."},
    {6207, "The %s are unworthy allies. Choose us."},
    {6208, "The %s will wither. Leave them and grow with us."},
    {6209, "Cut your ties to the %s. Join us."},
    {6210, "The %s are poor soil. Come to us."},
    {7160, "The shrine at %s belongs to the hive now."},
    {7161, "The hive has taken the shrine of %s."},
    {7162, "%s and its shrine hum with the hive's song."},
    {7193, "The shrine at %s is now under our control."},
    {7194, "We hold the shrine of %s."},
    {7195, "The shrine in %s has been secured."},
    {7196, "We have taken the shrine in %s."},
    {7197, "The shrine of %s is ours."},
    {7198, "%s and its shrine now fly our flag."},
    {7199, "The shrine of %s is ours now!"},
    {7200, "We took the shrine in %s. Ha!"},
    {7201, "%s shrine belongs to us."},
    {7202, "The shrine of %s is in our care now."},
    {7203, "We have brought the shrine of %s into harmony."},
    {7204, "The shrine at %s now rests with us."},
    {7205, "Our legions hold the shrine of %s."},
    {7206, "The shrine in %s is ours by right of arms."},
    {7207, "We have taken the shrine at %s."},
    {7208, "The shrine of %s grows with us now."},
    {7209, "Our roots have found the shrine of %s."},
    {7210, "The shrine in %s is ours."},
};

constexpr bool Ascending() {
  for (size_t i = 1; i < std::size(kSpecialTexts); ++i) {
    if (kSpecialTexts[i - 1].number >= kSpecialTexts[i].number) return false;
  }
  return true;
}
static_assert(Ascending());

}  // namespace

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
  const auto* end = std::end(kSpecialTexts);
  const auto* it = std::lower_bound(std::begin(kSpecialTexts), end, number,
                                    [](const SpecialText& s, int n) { return s.number < n; });
  return it != end && it->number == number ? it->text : nullptr;
}
