#pragma once
#include <functional>

class QWidget;
class UpdateMcont_label;
struct AppContext;

// One-tag mode: the tag form on a fresh scratch job file ("quicktag.tps"),
// for single tags printed without a job. Returns when the form closes; the
// file stays until the next start. Opens nothing when another program
// holds the file or it cannot be made (each says so). shown, when set, is
// called with the form once it is open (tests drive it from there).
void RunOneTag(AppContext &ctx, QWidget *parent = nullptr,
               const std::function<void(UpdateMcont_label &)> &shown = {});
