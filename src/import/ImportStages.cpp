#include "import/ImportStages.h"

#include "import/ContainerLabels.h"
#include "import/ContainerSummary.h"
#include "import/HeaderImport.h"
#include "import/SegmentImport.h"

ImportStageList mailDatImportStages()
{
    ImportStageList stages;
    stages.push_back(std::make_unique<ImportHeader>());
    stages.push_back(std::make_unique<ImportSegments>());
    stages.push_back(makeContainerTreeStage());
    stages.push_back(makeContainerSummaryStage());
    stages.push_back(makeContainerLabelsStage());
    return stages;
}
