#pragma once
// Stage 7 of the import: one container tag (mcont_label) per container,
// from the container summary file for the new versions and from the
// container label file for the old ones, completed from the summary, the
// segment, the settings and the labeling lists; the tag counts of each
// segment into MDS:TOTAL_PCS and tagsegment.
#include "import/ImportStage.h"

#include <memory>
#include <string_view>

struct mcont_label;
template <class Rec>
class ColumnMap;

// The column maps (ContainerLabelsMap.cpp).
const ColumnMap<mcont_label> &containerLabelCsmMap();
const ColumnMap<mcont_label> &containerLabelClrMap();

// The stage, for the stage list.
std::unique_ptr<ImportStage> makeContainerLabelsStage();
