// Columns of the container label lines: of the container summary record
// (CSM) for the new versions, of the container label record (CLR) for the
// old ones.
#include "import/ColumnMap.h"
#include "import/ContainerLabels.h"

#include "core/dictionary/JobTables.h"

namespace {

using V = MailDatVersion;
using L = mcont_label;

constexpr VersionSet l21 = versionRange(V::V21_1, V::V26_1);
constexpr VersionSet l18 = versionRange(V::V18_1, V::V19_1);
constexpr VersionSet l15 = versionRange(V::V15_1, V::V17_2);
constexpr VersionSet l14_2 = versionSet({V::V14_2});
constexpr VersionSet l11_2 = versionRange(V::V11_2, V::V14_1);
constexpr VersionSet l11_1 = versionSet({V::V11_1});
constexpr VersionSet l09 = versionSet({V::V09_1});
constexpr VersionSet l08 = versionRange(V::V08_1, V::V08_2);
constexpr VersionSet l05 = versionRange(V::V05_1, V::V07_1);
constexpr VersionSet csmVersions = versionRange(V::V05_1, V::V26_1);

constexpr VersionSet o02 = versionRange(V::V02_1, V::V02_2);
constexpr VersionSet o00 = versionSet({V::V00_1});
// "98-1", "98-2" and a blank code (the only code outside the list that
// reaches the label file)
constexpr VersionSet o98 = versionRange(V::V98_1, V::V98_2) | otherVersions();

} // namespace

const ColumnMap<mcont_label> &containerLabelCsmMap()
{
    static const ColumnMap<L> map{{
        {csmVersions, &L::JOBID, 1, 8, Conv::Text, "JOBID"},
        {csmVersions, &L::SEGMENTID, 9, 12, Conv::Text, "SEGMENTID"},
        {versionRange(V::V11_1, V::V26_1), &L::CONTAINERID, 15, 20, Conv::Text, "CONTAINERID"},
        {versionRange(V::V05_1, V::V09_1), &L::CONTAINERID, 14, 19, Conv::Text, "CONTAINERID"},

        {l21, &L::DESTLINE1, 416, 445, Conv::Text, "DESTLINE1"},
        {l21, &L::DESTLINE2, 446, 475, Conv::Text, "DESTLINE2"},
        {l21, &L::CONTENTS1, 476, 505, Conv::Text, "CONTENTS1"},
        {l21, &L::CONTENTS2, 506, 525, Conv::Text, "CONTENTS2"},
        {l21, &L::ENTRYPNTLINE, 526, 555, Conv::Text, "ENTRYPNTLINE"},
        {l21, &L::USERINFO, 556, 595, Conv::Text, "USERINFO"},
        {l21, &L::LABELBARCODECHAR24, 368, 391, Conv::Text, "LABELBARCODECHAR24"},

        {l18, &L::DESTLINE1, 406, 435, Conv::Text, "DESTLINE1"},
        {l18, &L::DESTLINE2, 436, 465, Conv::Text, "DESTLINE2"},
        {l18, &L::CONTENTS1, 466, 495, Conv::Text, "CONTENTS1"},
        {l18, &L::CONTENTS2, 496, 515, Conv::Text, "CONTENTS2"},
        {l18, &L::ENTRYPNTLINE, 516, 545, Conv::Text, "ENTRYPNTLINE"},
        {l18, &L::USERINFO, 546, 585, Conv::Text, "USERINFO"},
        {l18, &L::LABELBARCODECHAR24, 358, 381, Conv::Text, "LABELBARCODECHAR24"},

        {l15, &L::DESTLINE1, 394, 423, Conv::Text, "DESTLINE1"},
        {l15, &L::DESTLINE2, 424, 453, Conv::Text, "DESTLINE2"},
        {l15, &L::CONTENTS1, 454, 483, Conv::Text, "CONTENTS1"},
        {l15, &L::CONTENTS2, 484, 503, Conv::Text, "CONTENTS2"},
        {l15, &L::ENTRYPNTLINE, 504, 533, Conv::Text, "ENTRYPNTLINE"},
        {l15, &L::USERINFO, 534, 573, Conv::Text, "USERINFO"},
        {l15, &L::LABELBARCODECHAR24, 346, 369, Conv::Text, "LABELBARCODECHAR24"},

        {l14_2, &L::DESTLINE1, 370, 399, Conv::Text, "DESTLINE1"},
        {l14_2, &L::DESTLINE2, 400, 429, Conv::Text, "DESTLINE2"},
        {l14_2, &L::CONTENTS1, 430, 459, Conv::Text, "CONTENTS1"},
        {l14_2, &L::CONTENTS2, 460, 479, Conv::Text, "CONTENTS2"},
        {l14_2, &L::ENTRYPNTLINE, 480, 509, Conv::Text, "ENTRYPNTLINE"},
        {l14_2, &L::USERINFO, 510, 549, Conv::Text, "USERINFO"},
        {l14_2, &L::LABELBARCODECHAR24, 346, 369, Conv::Text, "LABELBARCODECHAR24"},

        {l11_2, &L::DESTLINE1, 439, 468, Conv::Text, "DESTLINE1"},
        {l11_2, &L::DESTLINE2, 469, 498, Conv::Text, "DESTLINE2"},
        {l11_2, &L::CONTENTS1, 499, 528, Conv::Text, "CONTENTS1"},
        {l11_2, &L::CONTENTS2, 529, 548, Conv::Text, "CONTENTS2"},
        {l11_2, &L::ENTRYPNTLINE, 549, 578, Conv::Text, "ENTRYPNTLINE"},
        {l11_2, &L::USERINFO, 579, 618, Conv::Text, "USERINFO"},
        {l11_2, &L::LABELBARCODECHAR24, 405, 428, Conv::Text, "LABELBARCODECHAR24"},
        {l11_2, &L::LABELBARCODECHAR10, 429, 438, Conv::Text, "LABELBARCODECHAR10"},
        {l11_2, &L::CONTBARCODE, 429, 438, Conv::Text, "CONTBARCODE"},

        {l11_1, &L::DESTLINE1, 424, 453, Conv::Text, "DESTLINE1"},
        {l11_1, &L::DESTLINE2, 454, 483, Conv::Text, "DESTLINE2"},
        {l11_1, &L::CONTENTS1, 484, 513, Conv::Text, "CONTENTS1"},
        {l11_1, &L::CONTENTS2, 514, 533, Conv::Text, "CONTENTS2"},
        {l11_1, &L::ENTRYPNTLINE, 534, 563, Conv::Text, "ENTRYPNTLINE"},
        {l11_1, &L::USERINFO, 564, 603, Conv::Text, "USERINFO"},
        {l11_1, &L::LABELBARCODECHAR24, 390, 413, Conv::Text, "LABELBARCODECHAR24"},
        {l11_1, &L::LABELBARCODECHAR10, 414, 423, Conv::Text, "LABELBARCODECHAR10"},
        {l11_1, &L::CONTBARCODE, 414, 423, Conv::Text, "CONTBARCODE"},

        {l09, &L::DESTLINE1, 422, 451, Conv::Text, "DESTLINE1"},
        {l09, &L::DESTLINE2, 452, 481, Conv::Text, "DESTLINE2"},
        {l09, &L::CONTENTS1, 482, 511, Conv::Text, "CONTENTS1"},
        {l09, &L::CONTENTS2, 512, 531, Conv::Text, "CONTENTS2"},
        {l09, &L::ENTRYPNTLINE, 532, 561, Conv::Text, "ENTRYPNTLINE"},
        {l09, &L::USERINFO, 562, 601, Conv::Text, "USERINFO"},
        {l09, &L::LABELBARCODECHAR24, 388, 411, Conv::Text, "LABELBARCODECHAR24"},
        {l09, &L::LABELBARCODECHAR10, 412, 421, Conv::Text, "LABELBARCODECHAR10"},
        {l09, &L::CONTBARCODE, 412, 421, Conv::Text, "CONTBARCODE"},

        {l08, &L::DESTLINE1, 349, 378, Conv::Text, "DESTLINE1"},
        {l08, &L::DESTLINE2, 379, 408, Conv::Text, "DESTLINE2"},
        {l08, &L::CONTENTS1, 409, 438, Conv::Text, "CONTENTS1"},
        {l08, &L::CONTENTS2, 439, 458, Conv::Text, "CONTENTS2"},
        {l08, &L::ENTRYPNTLINE, 459, 488, Conv::Text, "ENTRYPNTLINE"},
        {l08, &L::USERINFO, 489, 528, Conv::Text, "USERINFO"},
        {l08, &L::LABELBARCODECHAR24, 315, 338, Conv::Text, "LABELBARCODECHAR24"},
        {l08, &L::LABELBARCODECHAR10, 339, 348, Conv::Text, "LABELBARCODECHAR10"},
        {l08, &L::CONTBARCODE, 339, 348, Conv::Text, "CONTBARCODE"},

        {l05, &L::DESTLINE1, 334, 363, Conv::Text, "DESTLINE1"},
        {l05, &L::DESTLINE2, 364, 393, Conv::Text, "DESTLINE2"},
        {l05, &L::CONTENTS1, 394, 423, Conv::Text, "CONTENTS1"},
        {l05, &L::CONTENTS2, 424, 443, Conv::Text, "CONTENTS2"},
        {l05, &L::ENTRYPNTLINE, 444, 473, Conv::Text, "ENTRYPNTLINE"},
        {l05, &L::USERINFO, 474, 513, Conv::Text, "USERINFO"},
        {l05, &L::LABELBARCODECHAR24, 300, 323, Conv::Text, "LABELBARCODECHAR24"},
        {l05, &L::LABELBARCODECHAR10, 324, 333, Conv::Text, "LABELBARCODECHAR10"},
        {l05, &L::CONTBARCODE, 324, 333, Conv::Text, "CONTBARCODE"},
    }};
    return map;
}

const ColumnMap<mcont_label> &containerLabelClrMap()
{
    static const ColumnMap<L> map{{
        {o02 | o00 | o98, &L::JOBID, 1, 8, Conv::Text, "JOBID"},
        {o02 | o00, &L::CONTAINERID, 9, 14, Conv::Text, "CONTAINERID"},
        {o98, &L::CONTAINERID, 14, 19, Conv::Text, "CONTAINERID"},
        {o98, &L::SEGMENTID, 9, 12, Conv::Text, "SEGMENTID"},
        {o98, &L::CONTAINERTYPE, 13, 13, Conv::Text, "CONTAINERTYPE"},
        {o02 | o00, &L::DESTLINE1, 15, 44, Conv::Text, "DESTLINE1"},
        {o02 | o00, &L::DESTLINE2, 45, 74, Conv::Text, "DESTLINE2"},
        {o02 | o00, &L::CONTENTS1, 75, 104, Conv::Text, "CONTENTS1"},
        {o02 | o00, &L::CONTENTS2, 105, 124, Conv::Text, "CONTENTS2"},
        {o02 | o00, &L::ENTRYPNTLINE, 125, 154, Conv::Text, "ENTRYPNTLINE"},
        {o02, &L::USERINFO, 155, 194, Conv::Text, "USERINFO"},
        {o00, &L::USERINFO, 155, 184, Conv::Text, "USERINFO"},
        {o02, &L::CONTBARCODE, 196, 207, Conv::Text, "CONTBARCODE"},
        {o00, &L::CONTBARCODE, 186, 197, Conv::Text, "CONTBARCODE"},
        {o98, &L::DESTLINE1, 20, 49, Conv::Text, "DESTLINE1"},
        {o98, &L::DESTLINE2, 50, 79, Conv::Text, "DESTLINE2"},
        {o98, &L::CONTENTS1, 80, 109, Conv::Text, "CONTENTS1"},
        {o98, &L::CONTENTS2, 110, 129, Conv::Text, "CONTENTS2"},
        {o98, &L::ENTRYPNTLINE, 130, 159, Conv::Text, "ENTRYPNTLINE"},
        {o98, &L::USERINFO, 160, 189, Conv::Text, "USERINFO"},
        {o98, &L::CONTBARCODE, 190, 201, Conv::Text, "CONTBARCODE"},
        {o98, &L::ALTDEL1, 202, 231, Conv::Text, "ALTDEL1"},
        {o98, &L::ALTDEL2, 232, 261, Conv::Text, "ALTDEL2"},
        {o98, &L::ALTDEL3, 262, 291, Conv::Text, "ALTDEL3"},
        {o98, &L::ALTDEL4, 292, 321, Conv::Text, "ALTDEL4"},
        {o98, &L::ALTDEL5, 322, 351, Conv::Text, "ALTDEL5"},
        {o98, &L::RESERVED, 352, 352, Conv::Text, "RESERVED"},
    }};
    return map;
}
