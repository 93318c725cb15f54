#include "import/ImportTables.h"

#include "core/jobs/JobFile.h"

QString jobTableName(const ImportState &state, storage::TableCore &table)
{
    const QString file = state.job ? state.job->filePath() : QString();
    return file + QStringLiteral("\\!") + table.name();
}

QString buildKeysFailure(const ImportState &state, storage::TableCore &table)
{
    if (table.buildKeys())
        return {};
    const storage::Error &e = table.lastError();
    if (e.code == storage::ErrorCode::DuplicateKey)
        return QStringLiteral("The Mail.Dat job holds the same key twice in %1: %2 (%3).|The job was not imported.")
            .arg(table.name(), e.keyDescription, e.keyValues.join(QStringLiteral(", ")));
    return QStringLiteral("Building the keys of %1 failed: %2").arg(jobTableName(state, table), e.summary());
}

bool buildTableKeys(ImportState &state, storage::TableCore &table)
{
    const QString failure = buildKeysFailure(state, table);
    if (failure.isEmpty())
        return true;
    state.fail(failure);
    return false;
}

QString tableWriteFailure(const ImportState &state, storage::TableCore &table)
{
    return QStringLiteral("Writing to %1 failed: %2").arg(jobTableName(state, table),
                                                          table.lastError().summary());
}

QString JobTableStage::keyTable(const ImportState &state) const
{
    return state.job ? jobTableName(state, output(*state.job)) : QString();
}

bool JobTableStage::buildKeys(ImportState &state)
{
    return !state.job || buildTableKeys(state, output(*state.job));
}
