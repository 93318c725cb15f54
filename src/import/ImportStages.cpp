#include "import/ImportStages.h"

#include "import/HeaderImport.h"
#include "import/SegmentImport.h"

ImportStageList mailDatImportStages()
{
    ImportStageList stages;
    stages.push_back(std::make_unique<ImportHeader>());
    stages.push_back(std::make_unique<ImportSegments>());
    return stages;
}
