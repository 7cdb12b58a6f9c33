// The unit properties dialog (screen 35, "D904", modal): the figures of the units selected on the
// army screen, and their mission, combat orders and retreat threshold, which OK sends to every
// machine through the army-stats command.
#pragma once

struct ROW;

// Runs the dialog over the army screen's rows (which must hold a selection): 1 when closed with
// OK, 0 with Cancel or when the template cannot be loaded.
int RunUnitPropDialog(ROW* rows);
