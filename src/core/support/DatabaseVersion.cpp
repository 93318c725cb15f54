#include "core/support/DatabaseVersion.h"

#include "platform/LabelingLists.h"

QString DatabaseVersionHeading()
{
    const QString text = QStringLiteral("Database Version Information");
    const qsizetype left = (90 - text.size()) / 2;
    return (QString(left, QLatin1Char(' ')) + text).leftJustified(90);
}

QString listDateText(int32_t packed)
{
    if (packed <= 0)
        return QStringLiteral("N/A");
    const QDate d = LabelingLists::unpackDate(packed);
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QStringLiteral("N/A");
}

QString DatabaseVersionInformation(LabelingLists *lists)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = crlf + QStringLiteral(" QNLL v ") + (lists ? lists->getCurrentVersion() : QString())
                   + QStringLiteral(" Includes the following Labeling Lists:");
    for (uint8_t n = 1; n <= 3; ++n) {
        auto date = [&](int32_t (LabelingLists::*get)(int32_t, uint8_t)) {
            return listDateText(lists ? (lists->*get)(0, n) : 0);
        };
        text += crlf + crlf + QStringLiteral(" \tPublished:\t") + date(&LabelingLists::getPublicationDate) + crlf
                + QStringLiteral(" \tEffective:\t\t") + date(&LabelingLists::getEffectiveDate) + crlf
                + QStringLiteral(" \tMandatory:\t") + date(&LabelingLists::getMandatoryDate) + crlf
                + QStringLiteral(" \tExpires:\t\t") + date(&LabelingLists::getExpirationDate);
    }
    return text.left(10240);
}
