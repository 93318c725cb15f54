#include "core/services/ImbSerials.h"

#include "core/AppContext.h"
#include "core/support/Messages.h"
#include "platform/BarcodeService.h"
#include "platform/DayNumbers.h"
#include "platform/LabelingLists.h"
#include "platform/StorageFile.h"
#include "platform/Text.h"

#include <QHash>

namespace {

void showFailure(AppContext &ctx, const QString &exception, bool *shown)
{
    if (shown && *shown)
        return;
    if (shown)
        *shown = true;
    if (ctx.messages)
        ctx.messages->show(QStringLiteral("The call of QNKRD:IMBM function has failed.|Exception: ")
                               + text::clip(exception),
                           QString(), Msg::Icon::None, Msg::Ok, Msg::Ok);
}

} // namespace

QString MailerIdText(int64_t mailerId)
{
    const QString digits = QString::number(mailerId);
    if (mailerId < 0)
        return digits;
    if (digits.size() < 6)
        return digits.rightJustified(6, QLatin1Char('0'));
    if (digits.size() == 7 || digits.size() == 8)
        return digits.rightJustified(9, QLatin1Char('0'));
    return digits;
}

QString ImbCodeBase(const QString &imbType, const QString &barcode10, const QString &mailerIdText)
{
    const QString type = text::clip(imbType);
    if (type == QLatin1String("IMTL")) {
        const QString code = text::clip(barcode10);
        return code.left(8) + (code.mid(8, 2) == QLatin1String("01") ? QLatin1Char('1') : QLatin1Char('7'))
               + mailerIdText + (mailerIdText.size() == 6 ? QLatin1Char('1') : QLatin1Char('8'));
    }
    if (type == QLatin1String("IMCL"))
        return QStringLiteral("99M") + mailerIdText;
    return QString();
}

QString MailClassDigit(AppContext &ctx, const QString &cls)
{
    if (!ctx.lists)
        return QString();
    std::vector<TYPQQNMAILCLASSINFO> queue;
    if (ctx.lists->listMailClass(QString(), QString(), queue) == 0)
        return QString();
    const QString wanted = text::clip(cls);
    for (const TYPQQNMAILCLASSINFO &row : queue) {
        if (text::clip(row.CLS) != wanted)
            continue;
        const int32_t id = row.MAILCLASSID == 5 ? 2 : row.MAILCLASSID;
        return QString::number(id).left(1);
    }
    return QString();
}

int32_t AssignIMbSerials(AppContext &ctx, const std::vector<ImbRequestItem> &requests,
                         std::vector<ImbResponseItem> &answers, bool *failureShown)
{
    answers.clear();
    if (!ctx.imb.PARTICIPATEINIMB || requests.empty())
        return 0;

    ImbmRequest req;
    ImbmResponse resp;
    req.CALLINGPROGRAMWILLMAKEKRDREQUEST = 0;
    req.WRITEXMLTOFILE = ctx.tco.WRITEOUTKRDXMLFILES;
    req.DONOTCHECKFORCONNECTIONPROBLEMS = 0;
    req.ATTEMPTTORESTARTKRD = 1;
    req.REQUESTTYPE = QStringLiteral("Assignment");

    const int32_t today = DayNumbers::today();
    QHash<QString, QString> classDigits;
    for (const ImbRequestItem &item : requests) {
        const QString mid = MailerIdText(item.MAILERID);
        const QString type = text::clip(item.IMBTYPE);
        if (type == QLatin1String("IMTL") && text::clip(item.LABELBARCODECHAR10).trimmed().isEmpty())
            continue;
        KrdImbRequestRow row;
        row.MID = mid;
        row.IMBTYPE = type.left(4);
        row.JOBNUMBER = text::clip(item.JOBID);
        const QString cls = text::clip(item.PIECECLASS);
        auto known = classDigits.constFind(cls);
        if (known == classDigits.constEnd())
            known = classDigits.insert(cls, MailClassDigit(ctx, cls));
        row.CLASSOFMAIL = *known;
        row.DATEOFMAILING = item.CONTAINERSHIPDATE > 0 ? item.CONTAINERSHIPDATE : today;
        row.OVERRIDE45DAYSTOLERENCE = 0;
        row.CLASYSID = item.CLASYSID;
        row.CONTAINERID = item.CONTAINERID;
        row.IMB24BARCODEBASE = ImbCodeBase(type, item.LABELBARCODECHAR10, mid);
        row.BEFOREIMB10BARCODE = text::clip(item.CONTAINERTYPE) == QLatin1String("M") ? text::clip(item.LABELBARCODECHAR10)
                                                                                  : QString();
        row.SIBLINGPARENTIMB24BARCODE = text::clip(item.SIBLINGPARENTIMB24BARCODE);
        row.SIBLINGPARENTCONTAINERID = item.SIBLINGPARENTCONTAINERID;
        row.ISSIBLING = item.ISSIBLING;
        req.REQUESTQ.push_back(row);
    }
    if (req.REQUESTQ.empty())
        return 0;

    if (!ctx.barcodes) {
        showFailure(ctx, QStringLiteral("The barcode service is not running."), failureShown);
        return 0;
    }
    if (ctx.barcodes->IMBM(req, resp) == 0) {
        showFailure(ctx, resp.EXCEPTION, failureShown);
        return 0;
    }
    for (const KrdImbResponseRow &row : resp.RESPONSEQ) {
        ImbResponseItem a;
        a.CONTAINERID = row.CONTAINERID;
        a.JOBID = text::clip(row.JOBNUMBER.left(8));
        a.LABELBARCODECHAR10 = text::clip(row.BEFOREIMB10BARCODE.left(10));
        a.IMBUID = row.SEQUENCENUMBER.trimmed().toLongLong();
        a.LABELBARCODECHAR24 = text::clip(row.IMB24BARCODE.left(24));
        a.IMBTYPE = text::clip(row.IMBTYPE);
        a.ISSIBLING = row.ISSIBLING;
        if (a.LABELBARCODECHAR10.trimmed().isEmpty()) {
            for (const ImbRequestItem &item : requests) {
                if (text::clip(item.JOBID) == a.JOBID && item.CONTAINERID == a.CONTAINERID) {
                    a.LABELBARCODECHAR10 = text::clip(item.LABELBARCODECHAR10);
                    break;
                }
            }
        }
        answers.push_back(a);
    }
    return int32_t(answers.size());
}
