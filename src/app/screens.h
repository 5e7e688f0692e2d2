#pragma once
// Puts every screen of the program into the main menu's dispatch table.
void registerScreens();
