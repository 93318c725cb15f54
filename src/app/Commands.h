#pragma once

#include "jobwindow/BrowseMcont_label.h"

class Main;
struct AppContext;

// What the print job window of the program starts in the other layers.
JobWindowHooks programJobWindowHooks(Main &main);

// The start-up reopening of the job saved under "Last File".
void OpenLastJobWindow(Main &main, AppContext &ctx);

// Sets the handler of every command whose procedure exists.
void installCommands(Main &main, AppContext &ctx);
