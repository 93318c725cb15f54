#include "core/dictionary/GlobalFiles.h"

#include <QDir>
#include <QFile>

struct GlobalFiles::Files {
    explicit Files(const QString &dataPath)
        : tlgF(pathOf(dataPath, QStringLiteral("tagtlg.tps"))),
          tprF(pathOf(dataPath, QStringLiteral("tagprint.tps"))),
          tmeF(pathOf(dataPath, QStringLiteral("tagtme.tps"))),
          ucfF(pathOf(dataPath, QStringLiteral("MDUCFCON.tps"))),
          mdiF(pathOf(dataPath, QStringLiteral("MDIMTBCO.tps"))),
          qteF(pathOf(dataPath, QStringLiteral("qtmenu.tps"))),
          twoF(pathOf(dataPath, QStringLiteral("tagtwo.tps"))),
          mdqF(pathOf(dataPath, QStringLiteral("queue/xxxcqt.tps"))),
          tlkF(pathOf(dataPath, QStringLiteral("tagtlk.tps"))),
          mpuF(pathOf(dataPath, QStringLiteral("queue/xxxmpu.tps"))),
          tlg(tlgF, taglog::layout()),
          tpr(tprF, tagprinters::layout()),
          tme(tmeF, tagmedia::layout()),
          ucf(ucfF, MDUCFControl::layout()),
          mdi(mdiF, MDIMTBControl::layout()),
          qte(qteF, QTEnclosedMailMenu::layout()),
          two(twoF, tagwork::layout()),
          mdq(mdqF, mcont_qty::layout()),
          tlk(tlkF, taglookup::layout()),
          alk(tlkF, taglookup::aliasLayout()),
          qtt(qteF, QTTypeMenu::layout()),
          qts(qteF, QTSortMenu::layout()),
          qtc(qteF, QTClassMenu::layout()),
          mpu(mpuF, mmpu::layout())
    {
    }
    storage::DataFile tlgF, tprF, tmeF, ucfF, mdiF, qteF, twoF, mdqF, tlkF, mpuF;
    storage::Table<taglog> tlg;
    storage::Table<tagprinters> tpr;
    storage::Table<tagmedia> tme;
    storage::Table<MDUCFControl> ucf;
    storage::Table<MDIMTBControl> mdi;
    storage::Table<QTEnclosedMailMenu> qte;
    storage::Table<tagwork> two;
    storage::Table<mcont_qty> mdq;
    storage::Table<taglookup> tlk;
    storage::Table<taglookup> alk;
    storage::Table<QTTypeMenu> qtt;
    storage::Table<QTSortMenu> qts;
    storage::Table<QTClassMenu> qtc;
    storage::Table<mmpu> mpu;
    bool seeded = false;
};

GlobalFiles::GlobalFiles(const QString &dataPath) : dataPath_(dataPath), f_(std::make_unique<Files>(dataPath)) {}

GlobalFiles::~GlobalFiles() = default;

QString GlobalFiles::pathOf(const QString &dataPath, const QString &fileName)
{
    return QDir(dataPath).filePath(fileName);
}

bool GlobalFiles::open()
{
    error_ = storage::Error();
    storage::TableCore *tables[] = {&f_->tlg, &f_->tpr, &f_->tme, &f_->ucf, &f_->mdi, &f_->two};
    for (storage::TableCore *t : tables)
        if (!t->open()) {
            error_ = t->lastError();
            return false;
        }
    QTE();
    if (!f_->qte.isOpen()) {
        error_ = f_->qte.lastError();
        return false;
    }
    return true;
}

void GlobalFiles::close()
{
    storage::DataFile *files[] = {&f_->tlgF, &f_->tprF, &f_->tmeF, &f_->ucfF, &f_->mdiF,
                                  &f_->qteF, &f_->twoF, &f_->mdqF, &f_->tlkF, &f_->mpuF};
    storage::TableCore *tables[] = {&f_->tlg, &f_->tpr, &f_->tme, &f_->ucf, &f_->mdi, &f_->qte, &f_->two,
                                    &f_->mdq, &f_->tlk, &f_->alk, &f_->qtt, &f_->qts, &f_->qtc, &f_->mpu};
    for (storage::TableCore *t : tables)
        t->close();
    for (storage::DataFile *f : files)
        f->close();
}

storage::Table<taglog> &GlobalFiles::TLG() { return f_->tlg; }
storage::Table<tagprinters> &GlobalFiles::TPR() { return f_->tpr; }
storage::Table<tagmedia> &GlobalFiles::TME() { return f_->tme; }
storage::Table<MDUCFControl> &GlobalFiles::UCF() { return f_->ucf; }
storage::Table<MDIMTBControl> &GlobalFiles::MDI() { return f_->mdi; }
storage::Table<tagwork> &GlobalFiles::TWO() { return f_->two; }
storage::Table<mcont_qty> &GlobalFiles::MDQ() { return f_->mdq; }
storage::Table<taglookup> &GlobalFiles::TLK() { return f_->tlk; }
storage::Table<taglookup> &GlobalFiles::ALK() { return f_->alk; }
storage::Table<QTTypeMenu> &GlobalFiles::QTT() { return f_->qtt; }
storage::Table<QTSortMenu> &GlobalFiles::QTS() { return f_->qts; }
storage::Table<QTClassMenu> &GlobalFiles::QTC() { return f_->qtc; }
storage::Table<mmpu> &GlobalFiles::MPU() { return f_->mpu; }

storage::Table<QTEnclosedMailMenu> &GlobalFiles::QTE()
{
    if (!f_->seeded && f_->qte.open()) {
        f_->seeded = true;
        if (f_->qte.count() == 0) {
            storage::Transaction tr(f_->qteF);
            for (QTEnclosedMailMenu row : enclosedMailSeed())
                f_->qte.insert(row);
            tr.commit();
        }
    }
    return f_->qte;
}

bool GlobalFiles::removeWorkFile()
{
    f_->two.close();
    f_->twoF.close();
    const QString path = f_->twoF.path();
    QFile::remove(path + QStringLiteral("-journal"));
    return !QFile::exists(path) || QFile::remove(path);
}

const std::vector<QTEnclosedMailMenu> &enclosedMailSeed()
{
    // Codes 1 and 2 are First-Class trays; 3 and 4 follow the tag's class;
    // 1, 3, 4 and 5 hold automation mail.
    static const std::vector<QTEnclosedMailMenu> rows = [] {
        const std::pair<uint8_t, const char *> seed[] = {
            {1, "First-Class Mail Automation"},
            {2, "First-Class Mail Nonautomation"},
            {3, "Automation Letters"},
            {4, "Automation Flats"},
            {5, "Standard Mail Automation"},
            {6, "Standard Mail Nonautomation"},
        };
        std::vector<QTEnclosedMailMenu> out;
        for (const auto &[code, desc] : seed) {
            QTEnclosedMailMenu r;
            r.MAILCODE = code;
            r.MAILCODEDESC = QString::fromLatin1(desc);
            out.push_back(r);
        }
        return out;
    }();
    return rows;
}
