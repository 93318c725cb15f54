#include "import/ImportRunner.h"

#include "core/jobs/JobFile.h"

#include <algorithm>

namespace {
// Records handled between two looks at the clock and the cancel flag.
constexpr int kBatch = 256;
} // namespace

ImportRunner::ImportRunner(ImportState &state, ImportStageList stages)
    : state_(state), stages_(std::move(stages))
{
    std::stable_sort(stages_.begin(), stages_.end(),
                     [](const auto &a, const auto &b) { return a->number() < b->number(); });
}

int ImportRunner::stageNumber() const
{
    return started_ && current_ < stages_.size() && status_ == Running ? stages_[current_]->number() : 0;
}

ImportRunner::Status ImportRunner::fail(const QString &message)
{
    state_.fail(message.isEmpty() ? QStringLiteral("The import stopped.") : message);
    status_ = Failed;
    return status_;
}

void ImportRunner::showProgress()
{
    if (state_.stageSize <= 0) {
        state_.percent = 0;
        return;
    }
    const int64_t p = state_.bytesRead * 100 / state_.stageSize;
    state_.percent = static_cast<int>(std::min<int64_t>(p, 100));
}

bool ImportRunner::startStage()
{
    while (current_ < stages_.size() && !stages_[current_]->runs(state_))
        ++current_;
    if (current_ >= stages_.size()) {
        status_ = Done;
        state_.done = false;
        description_.clear();
        return false;
    }
    return startCurrent();
}

bool ImportRunner::startCurrent()
{
    ImportStage &stage = *stages_[current_];
    state_.stage = static_cast<uint8_t>(stage.number());
    state_.done = false;
    inputEnded_ = false;
    const MailDatFile f = stage.input(state_);
    if (!state_.files) {
        fail(QStringLiteral("No Mail.Dat input files are open."));
        return false;
    }
    QString message;
    if (!state_.files->ensureOpen(f, &message)) {
        fail(message);
        return false;
    }
    // the job file being built, beside the input it is read from
    description_ = QStringLiteral("Reading ") + state_.files->name(f).trimmed();
    if (state_.job)
        description_ += QStringLiteral(" into ") + state_.job->filePath();
    description_ += QStringLiteral("...");
    state_.percent = 0;
    state_.bytesRead = 0;
    state_.stageSize = state_.files->MailDatFileBytes(f);
    MailDatReader &reader = state_.files->reader(f);
    if (!reader.rewind()) {
        fail(QStringLiteral("Error reading Mail.Dat file ") + reader.errorString() + QLatin1Char(' ')
             + state_.files->name(f));
        return false;
    }
    if (!stage.begin(state_)) {
        fail(state_.failure);
        return false;
    }
    return true;
}

ImportRunner::Status ImportRunner::runSlice(std::chrono::milliseconds budget)
{
    const Status s = runStages(budget);
    if (s != Running)
        settle();
    return s;
}

void ImportRunner::settle()
{
    if (started_ && current_ < stages_.size() && !stages_[current_]->settle(state_) && status_ == Running)
        fail(state_.failure);
}

ImportRunner::Status ImportRunner::runStages(std::chrono::milliseconds budget)
{
    if (status_ != Running)
        return status_;
    if (cancelRequested_)
        return status_ = Cancelled;
    if (!started_) {
        started_ = true;
        current_ = 0;
        if (!startStage())
            return status_;
    }
    const auto deadline = std::chrono::steady_clock::now() + budget;
    for (;;) {
        if (cancelRequested_)
            return status_ = Cancelled;
        ImportStage &stage = *stages_[current_];
        if (inputEnded_) {
            if (!stage.buildKeys(state_))
                return fail(state_.failure);
            ++current_;
            if (!startStage())
                return status_;
        } else {
            const MailDatFile f = stage.input(state_);
            MailDatReader &reader = state_.files->reader(f);
            for (int i = 0; i < kBatch; ++i) {
                if (!reader.next()) {
                    if (reader.failed())
                        return fail(QStringLiteral("Error reading Mail.Dat file ") + reader.errorString()
                                    + QLatin1Char(' ') + state_.files->name(f));
                    state_.bytesRead = reader.bytesRead();
                    showProgress();
                    if (!stage.finish(state_))
                        return fail(state_.failure);
                    state_.percent = 0;
                    state_.done = true;
                    inputEnded_ = true;
                    break;
                }
                if (!stage.step(state_, reader.record()))
                    return fail(state_.failure);
            }
            if (inputEnded_) {
                const QString table = stage.keyTable(state_);
                if (!table.isEmpty()) {
                    description_ = QStringLiteral("Building ") + table.trimmed() + QStringLiteral(" keys...");
                    return status_; // let the view show it before the build
                }
                continue;
            }
            state_.bytesRead = reader.bytesRead();
            showProgress();
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return status_;
    }
}
