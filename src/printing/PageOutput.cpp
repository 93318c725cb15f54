#include "printing/PageOutput.h"

#include "core/AppContext.h"
#include "core/support/Messages.h"

PageOutput::~PageOutput()
{
    writer_.reset();
    target_.reset();
}

bool PageOutput::fail(const QString &why)
{
    if (!failed_ && ctx_.messages && !why.isEmpty())
        ctx_.messages->show(why, QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
    failed_ = true;
    return false;
}

bool PageOutput::open(const PrinterSetup &setup, const QString &title, const TagSheet &sheet)
{
    if (!ctx_.devices)
        return fail(QStringLiteral("No printer is set up."));
    target_ = ctx_.devices->open(setup);
    if (!target_ || !target_->device()) {
        target_.reset();
        return fail(QStringLiteral("The printer %1 could not be opened.").arg(ctx_.devices->describe(setup)));
    }
    target_->setTitle(title);
    QString why;
    if (!target_->flush(&why)) {
        target_.reset();
        return fail(why);
    }
    writer_ = std::make_unique<TagPageWriter>(target_->device());
    if (!writer_->begin(sheet)) {
        const QString err = writer_->error();
        writer_.reset();
        target_.reset();
        return fail(err.isEmpty() ? QStringLiteral("The printer %1 could not be opened.").arg(ctx_.devices->describe(setup))
                                  : err);
    }
    return true;
}

void PageOutput::setTitle(const QString &title)
{
    if (target_)
        target_->setTitle(title);
}

bool PageOutput::add(const TagLayout &layout)
{
    if (!writer_ || failed_)
        return false;
    bool pageSent = false;
    if (!writer_->add(layout, &pageSent))
        return fail(writer_->error());
    if (pageSent) {
        QString why;
        if (!target_->flush(&why))
            return fail(why);
    }
    return true;
}

bool PageOutput::close()
{
    if (!writer_)
        return false;
    const bool ended = writer_->end();
    const QString err = writer_->error();
    writer_.reset();
    if (!ended || failed_) {
        target_.reset();
        return fail(err);
    }
    QString why;
    const bool complete = target_->endDocument(&why);
    target_.reset();
    if (!complete)
        return fail(why);
    return true;
}
