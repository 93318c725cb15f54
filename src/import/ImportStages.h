#pragma once
// The stages of a Mail.Dat import, in the order they run.
//
// How to use: ImportRunner run(state, mailDatImportStages());
// A new stage is added to the list in ImportStages.cpp (one line each).
#include "import/ImportRunner.h"

ImportStageList mailDatImportStages();
