/*
 * Declares the Qt message boxes behind the Messages interface, one with standard buttons and one
 * with free captions.
 */
#pragma once
#include "core/support/Messages.h"

// Message boxes on screen.
class QtMessages : public Messages {
public:
    int show(const QString &text, const QString &title, Msg::Icon icon, int buttons,
             int defaultButton) override;
    int choose(const QString &text, const QString &title, Msg::Icon icon, const QStringList &captions,
               int defaultIndex, int escapeIndex) override;
};
