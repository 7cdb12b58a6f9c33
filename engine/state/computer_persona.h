// The persona fields of a seat's computer-player block, bound the same way wherever a block is
// filled: at game creation and when a saved game is read.
#pragma once
#include <cstdint>

#include "engine/state/ai_records.h"

// Names the persona row in the block and in each of its handler fields: a persona's handlers
// share its row in every handler table.
inline void BindPersonaRow(ENEMY_AI& ai, uint32_t persona) {
  ai.name = static_cast<int32_t>(persona);
  ai.InitAI = AiPlayerHandlerIndex{persona};
  ai.President = AiPlayerHandlerIndex{persona};
  ai.GetChat = AiChatHandlerIndex{persona};
  ai.GetCustom = AiCustomHandlerIndex{persona};
  ai.GetEvent = AiEventHandlerIndex{persona};
}
