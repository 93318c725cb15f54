#include "import/ImportStages.h"

ImportStageList mailDatImportStages()
{
    ImportStageList stages;
    return stages;
}
