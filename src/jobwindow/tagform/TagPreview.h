#pragma once
// The "View Tag" picture of the tag form: the tag laid out and painted by
// the same steps and renderer as a printed tag, with the form's codes.
#include "printing/TagBarcodes.h"
#include "printing/TagLayout.h"

#include <QImage>

class TagFormModel;

struct TagPreview {
    QImage image;          // blank when the tag has no kind to print
    TagLayout layout;
    TagImageSpec spec;     // the barcode the tag prints with
    bool barcodeDrawn = false;
};

// dpi: pixels per inch of the picture.
TagPreview RenderTagPreview(TagFormModel &form, int dpi = 200);
