#pragma once
// Texts the tag runs of both paths share.
#include "core/support/Dialogs.h"

#include <QString>
#include <cstdint>

// The print document's title for a tag kind.
QString TagRunTitle(int32_t kind);
// The refusal when the kind has no default tag format.
QString MissingMediaText(int32_t kind);
// The progress window of a tag run: no percentage, Cancel asked first.
ProgressLook TagRunLook(const QString &title, const QString &objectName);
