// The finisher capability conditions of the four finisher groups.
#include "description/cond_finisher.h"

#include "description/cond_orientation.h"
#include "description/cond_paper.h"
#include "description/cond_readers.h"
#include "description/cond_tray.h"
#include "settings/paper_rules.h"

#include <array>
#include <optional>

// Answers, for four finisher groups, whether the effective paper can be stapled or punched as it
// lies in the selected tray. What sets the groups apart is held as constant rows in kGroups, and
// the shared functions take a row instead of testing a group number. DscEvalFinisherCondition
// picks the row and the question. Size and tray questions are answered from the paper directly,
// while the punch and staple type questions first collect a FinisherJob and then check unit, size,
// feed direction and position in turn. The functions at the end only fix the group, or the group
// and the question.
const DWORD kDscFinisherFirstCondition[kDscFinisherGroups] = {730, 759, 795, 811};

namespace {

// A punch sub-unit: the items that mark it and the positions it punches.
struct PunchRange {
    // Both ends belong to the range. A first of 0 marks an empty range, which InRange refuses
    // before it compares anything.
    DWORD first;
    DWORD last;
};
struct SubUnit {
    // Either item is enough to mark the sub-unit as installed; an empty slot is skipped, so a
    // sub-unit with no items never decides.
    std::array<std::optional<SettingItem>, 2> items; // none: the group has no such sub-unit
    // A position passes when it lies in either range; a sub-unit with a single range fills the
    // second with kNoRange.
    PunchRange ranges[2];
};

// How the two-staples-middle position (68) is decided.
enum class Middle { Never, FinMF, WithFinBF };

// One row per group. A new difference between groups belongs here as a field, so that the shared
// functions stay free of group numbers.
struct FinisherGroup {
    // Called without a null check, so every row must supply a function.
    BOOL (*unit)(SettingContext* ctx);
    std::optional<SettingItem> noPunchItem; // empty: the group has none
    // The order counts: PunchPositionAllowed stops at the first sub-unit that is installed.
    SubUnit subUnits[4];
    bool finMFList;     // the FinMF size list (with A3 wide, HLT always an extra)
    bool landHltA5Rule; // turned top/side punching refuses A5 and HLT
    Middle middle;
};

// The remainder of a position divided by 16 gives its place: 1, 17, 33 and 49 are top, 2, 18, 34
// and 50 right, 3, 19, 35 and 51 left. The switch in PunchTypeSupport relies on this grouping.
constexpr PunchRange kTopSide = {1, 3};
constexpr PunchRange kUnit2 = {17, 19};
constexpr PunchRange kUnit3 = {33, 35};
constexpr PunchRange kUnit4 = {49, 51};
constexpr PunchRange kNoRange = {0, 0};

// Indexed by DscFinisherGroup, so the rows must stay in the order of that enum. The fourth group
// has no no-punch item, and its last sub-unit is empty.
const FinisherGroup kGroups[kDscFinisherGroups] = {
    // FinMF
    {DscHasFinMFUnit,
     kDscItemOutputOption2TypeFIN4NoPunch,
     {{{kDscItemOutputOption2TypeFin1Dom}, {kTopSide, kNoRange}},
      {{kDscItemOutputOption2TypeFIN4NA2}, {kTopSide, kUnit2}},
      {{kDscItemOutputOption2TypeFIN4EU}, {kTopSide, kUnit3}},
      {{kDscItemOutputOption2TypeFIN4NE}, {kUnit4, kNoRange}}},
     true,
     false,
     Middle::FinMF},
    // Fin50
    {DscHasFin50Unit,
     kDscItemOutputOption2TypeFIN2NoPunch,
     {{{kDscItemOutputOption2TypeFin50}, {kTopSide, kNoRange}},
      {{kDscItemOutputOption2TypeFIN2NA}, {kTopSide, kUnit2}},
      {{kDscItemOutputOption2TypeFIN2EU}, {kTopSide, kUnit3}},
      {{kDscItemOutputOption2TypeFIN2NE}, {kUnit4, kNoRange}}},
     false,
     false,
     Middle::Never},
    // Fin100
    {DscHasFin100Unit,
     kDscItemOutputOption2TypeFIN3NoPunch,
     {{{kDscItemOutputOption2TypeFin100}, {kTopSide, kNoRange}},
      {{kDscItemOutputOption2TypeFIN3NA}, {kTopSide, kUnit2}},
      {{kDscItemOutputOption2TypeFIN3EU}, {kTopSide, kUnit3}},
      {{kDscItemOutputOption2TypeFIN3NE}, {kUnit4, kNoRange}}},
     false,
     false,
     Middle::WithFinBF},
    // Fin100Ex
    {DscHasFin100ExUnit,
     std::nullopt,
     {{{kDscItemOutputOption2TypeFin3000NA2, kDscItemOutputOption2TypeFIN2NE},
       {kTopSide, kNoRange}},
      {{kDscItemOutputOption2TypeFin3000EU2}, {kUnit2, kNoRange}},
      {{kDscItemOutputOption2TypeFin3000NA3}, {kUnit3, kNoRange}},
      {{}, {kNoRange, kNoRange}}},
     false,
     true,
     Middle::WithFinBF},
};

// The test of first keeps position 0 from matching kNoRange, whose limits are both 0.
bool InRange(PunchRange range, DWORD t) {
    return range.first != 0 && t >= range.first && t <= range.last;
}

// Whether the installed sub-unit punches at t: the first sub-unit whose
// item is set decides; without one any position is allowed.
bool PunchPositionAllowed(SettingContext* ctx, const FinisherGroup& group, DWORD t) {
    // With only the FIN4NE item set in the first group, position 49 passes and 1 is refused. If
    // the Fin1Dom item is set as well, its sub-unit comes first and the answers are reversed.
    for (const SubUnit& sub : group.subUnits) {
        bool installed = false;
        for (const std::optional<SettingItem>& item : sub.items) {
            if (item && DscReadConditionItem(ctx, *item) != 0) {
                installed = true;
                break;
            }
        }
        if (installed) {
            // Returns even when the answer is no, so a later sub-unit cannot widen what the first
            // installed one allows.
            return InRange(sub.ranges[0], t) || InRange(sub.ranges[1], t);
        }
    }
    return true;
}

// The installed unit matters here only for HLT with extras outside the FinMF list; every other
// answer depends on the paper and the row alone. Callers that need the unit installed must test it
// themselves.
BOOL GroupSize(SettingContext* ctx, const FinisherGroup& group, DWORD paper, BOOL withExtras) {
    const DWORD p = DscPaperCode(paper);
    if (DscIsFinisherCommonPaper(p) || (group.finMFList && p == kDscPaperA3Wide)) {
        return TRUE;
    }
    // Stapling asks without extras, so A5 and HLT pass there only if the common list holds them.
    if (!withExtras) {
        return FALSE;
    }
    if (p == kDscPaperA5) {
        return TRUE;
    }
    return p == kDscPaperHLT && (group.finMFList || group.unit(ctx)) ? TRUE : FALSE;
}

// The inputs every question shares.
struct FinisherJob {
    // The effective paper, which the feed flags below are also asked for.
    DWORD paper;
    bool turned; // condition 819
    // The two directions are separate flags and may both be set. With neither set, the punch and
    // staple type questions answer no.
    bool fedPort;
    bool fedLand;
};

FinisherJob ReadJob(SettingContext* ctx) {
    FinisherJob job{};
    // The paper has to be read first, because the feed flags are looked up for it.
    job.paper = StgGetEffectivePaper(ctx);
    job.turned = DscCondPrintPaperOrient(ctx) != 0;
    const DWORD flags = DscGetPaperFeedFlags(ctx, job.paper);
    job.fedPort = (flags & kDscFeedFlagPortrait) != 0;
    job.fedLand = (flags & kDscFeedFlagLandscape) != 0;
    return job;
}

// Fed so that the top edge, or a side edge, lies at the finisher.
bool TopEdgeFed(const FinisherJob& job) {
    // Turning the sheet swaps the edges: fed portrait, an unturned sheet has its top edge at the
    // finisher and a turned one its side edge. When both directions are fed, this and SideEdgeFed
    // both hold, whichever way the sheet lies.
    return (job.fedPort && !job.turned) || (job.fedLand && job.turned);
}
bool SideEdgeFed(const FinisherJob& job) {
    return (job.fedPort && job.turned) || (job.fedLand && !job.turned);
}

BOOL PunchTypeSupport(SettingContext* ctx, const FinisherGroup& group, const FinisherJob& job) {
    // A set no-punch item refuses every position, before the paper or the sub-units are looked at.
    if (group.noPunchItem && DscReadConditionItem(ctx, *group.noPunchItem) != 0) {
        return FALSE;
    }
    // Extras are included here, so A5 and HLT can be punched although the staple question leaves
    // them out.
    if (!group.unit(ctx) || !GroupSize(ctx, group, job.paper, TRUE) ||
        (!job.fedPort && !job.fedLand)) {
        return FALSE;
    }
    const DWORD t = DscGetPunchType(ctx);
    if (!PunchPositionAllowed(ctx, group, t)) {
        return FALSE;
    }
    const bool naeu = DscIsNAEUPunchPaper(job.paper) != 0;
    // Fin100Ex does not punch A5 and HLT fed turned on the long-edge units.
    const bool landOk =
        !group.landHltA5Rule || !DscIsPaperIn(job.paper, {kDscPaperA5, kDscPaperHLT});
    // Stays false for a position outside the cases, even if no sub-unit is marked and
    // PunchPositionAllowed let it through.
    bool answer = false;
    switch (t) {
    case 1:
    case 49:
        answer = TopEdgeFed(job);
        break;
    case 2:
    case 3:
    case 50:
    case 51:
        answer = SideEdgeFed(job);
        break;
    // Same edges as TopEdgeFed, but each feed direction has its own paper limit. For position 17
    // on an unturned sheet fed portrait, the paper must be on the NA/EU list; position 1 has no
    // such limit.
    case 17:
    case 33:
        answer = (job.fedLand && job.turned && landOk) || (job.fedPort && !job.turned && naeu);
        break;
    // The SideEdgeFed counterpart, with the same two limits: landOk for landscape feed, the NA/EU
    // list for portrait feed.
    case 18:
    case 19:
    case 34:
    case 35:
        answer = (job.fedLand && !job.turned && landOk) || (job.fedPort && job.turned && naeu);
        break;
    default:
        break;
    }
    return answer ? TRUE : FALSE;
}

// Wherever the middle position is possible it needs portrait feed. The refused papers narrow a
// size list that StapleTypeSupport has already checked.
BOOL MiddleStaple(SettingContext* ctx, const FinisherGroup& group, const FinisherJob& job) {
    switch (group.middle) {
    case Middle::Never:
        return FALSE;
    case Middle::FinMF:
        return job.fedPort && !DscIsPaperIn(job.paper, {kDscPaperExecutive, kDscPaperFolio,
                                                        kDscPaperFoolscap, kDscPaperF})
                   ? TRUE
                   : FALSE;
    case Middle::WithFinBF:
        // Needs a second unit, Fin BF, besides the group's own, and refuses more papers than the
        // FinMF case: Legal, for one, is refused here but not there.
        return DscHasFinBFUnit(ctx) && job.fedPort &&
                       !DscIsPaperIn(job.paper, {kDscPaperLegal, kDscPaperExecutive, kDscPaperB4,
                                                 kDscPaperB5, kDscPaperFolio, kDscPaper16K,
                                                 kDscPaperFoolscap, kDscPaperF, kDscPaper8K})
                   ? TRUE
                   : FALSE;
    }
    return FALSE;
}

BOOL StapleTypeSupport(SettingContext* ctx, const FinisherGroup& group, const FinisherJob& job) {
    // Unit, size and feed are checked before the position, so the cases below can take at least
    // one feed direction for granted.
    if (!group.unit(ctx) || !GroupSize(ctx, group, job.paper, FALSE) ||
        (!job.fedPort && !job.fedLand)) {
        return FALSE;
    }
    switch (DscGetStapleType(ctx)) {
    case kDscStapleSlantRight:
    case kDscStapleTwoTop:
        return TopEdgeFed(job) ? TRUE : FALSE;
    case kDscStapleSlantLeft:
    case kDscStapleTwoRight:
    case kDscStapleTwoLeft:
        return SideEdgeFed(job) ? TRUE : FALSE;
    // A single staple does not depend on the edge, so either feed direction will do.
    case kDscStapleOneRight:
    case kDscStapleOneLeft:
        return TRUE;
    case kDscStapleTwoMiddle:
        return MiddleStaple(ctx, group, job);
    default:
        return FALSE;
    }
}

} // namespace

BOOL DscHasFinisherGroupUnit(SettingContext* ctx, DWORD group) {
    // The bound check comes before the index, so an unknown group answers no instead of reading
    // past the table.
    return group < kDscFinisherGroups ? kGroups[group].unit(ctx) : FALSE;
}

BOOL DscEvalFinisherCondition(SettingContext* ctx, DWORD groupIndex, DWORD question) {
    if (groupIndex >= kDscFinisherGroups) {
        return FALSE;
    }
    const FinisherGroup& group = kGroups[groupIndex];
    const DWORD paper = StgGetEffectivePaper(ctx);
    switch (question) {
    case kDscFinPortSet:
        // The last argument of the tray query picks the feed direction: 0 here, 1 for the
        // landscape question.
        return group.unit(ctx) && GroupSize(ctx, group, paper, TRUE) &&
                       DscSelectedTrayHoldsPaper(ctx, paper, 0)
                   ? TRUE
                   : FALSE;
    case kDscFinLandSet:
        // Papers on the no-landscape list are refused before the tray is asked.
        return group.unit(ctx) && GroupSize(ctx, group, paper, TRUE) &&
                       !DscIsNoLandSetPaper(paper) && DscSelectedTrayHoldsPaper(ctx, paper, 1)
                   ? TRUE
                   : FALSE;
    case kDscFinStapleSupportSize:
        // Answers from the paper alone, whether or not the unit is installed.
        return GroupSize(ctx, group, paper, FALSE);
    case kDscFinPunchTypeSupport:
        // The type questions read the paper again through ReadJob, together with its orientation
        // and feed flags.
        return PunchTypeSupport(ctx, group, ReadJob(ctx));
    case kDscFinStapleTypeSupport:
        return StapleTypeSupport(ctx, group, ReadJob(ctx));
    case kDscFinPunchSupportSize:
        return GroupSize(ctx, group, paper, TRUE);
    case kDscFinNAEUPunchSupportSize:
        return DscIsNAEUPunchPaper(paper);
    default:
        return FALSE;
    }
}

// Unlike the questions above, the size functions judge the paper that the caller passes, not the
// effective one.
BOOL DscIsFinMFSize(SettingContext* ctx, DWORD paper, BOOL withExtras) {
    return GroupSize(ctx, kGroups[kDscFinMF], paper, withExtras);
}
BOOL DscIsFin50Size(SettingContext* ctx, DWORD paper, BOOL withExtras) {
    return GroupSize(ctx, kGroups[kDscFin50], paper, withExtras);
}
BOOL DscIsFin100Size(SettingContext* ctx, DWORD paper, BOOL withExtras) {
    return GroupSize(ctx, kGroups[kDscFin100], paper, withExtras);
}
BOOL DscIsFin100ExSize(SettingContext* ctx, DWORD paper, BOOL withExtras) {
    return GroupSize(ctx, kGroups[kDscFin100Ex], paper, withExtras);
}
BOOL DscIsFinMFNAEUPunchSize(DWORD paper) {
    return DscIsNAEUPunchPaper(paper);
}
BOOL DscIsFin50NAEUPunchSize(DWORD paper) {
    return DscIsNAEUPunchPaper(paper);
}
BOOL DscIsFin100NAEUPunchSize(DWORD paper) {
    return DscIsNAEUPunchPaper(paper);
}
BOOL DscIsFin100ExNAEUPunchSize(DWORD paper) {
    return DscIsNAEUPunchPaper(paper);
}

// Defines the seven predicates of one group: group is pasted into the names, index selects the
// row. With FinMF it yields DscCondFinMFPortSet and its siblings. A new question needs its enum
// value, a case in DscEvalFinisherCondition and a wrapper here.
#define DSC_FINISHER_CONDITIONS(group, index)                                                      \
    BOOL DscCond##group##PortSet(SettingContext* ctx) {                                            \
        return DscEvalFinisherCondition(ctx, index, kDscFinPortSet);                               \
    }                                                                                              \
    BOOL DscCond##group##LandSet(SettingContext* ctx) {                                            \
        return DscEvalFinisherCondition(ctx, index, kDscFinLandSet);                               \
    }                                                                                              \
    BOOL DscCond##group##StapleSupportSize(SettingContext* ctx) {                                  \
        return DscEvalFinisherCondition(ctx, index, kDscFinStapleSupportSize);                     \
    }                                                                                              \
    BOOL DscCond##group##PunchTypeSupport(SettingContext* ctx) {                                   \
        return DscEvalFinisherCondition(ctx, index, kDscFinPunchTypeSupport);                      \
    }                                                                                              \
    BOOL DscCond##group##StapleTypeSupport(SettingContext* ctx) {                                  \
        return DscEvalFinisherCondition(ctx, index, kDscFinStapleTypeSupport);                     \
    }                                                                                              \
    BOOL DscCond##group##PunchSupportSize(SettingContext* ctx) {                                   \
        return DscEvalFinisherCondition(ctx, index, kDscFinPunchSupportSize);                      \
    }                                                                                              \
    BOOL DscCond##group##NAEUPunchSupportSize(SettingContext* ctx) {                               \
        return DscEvalFinisherCondition(ctx, index, kDscFinNAEUPunchSupportSize);                  \
    }
DSC_FINISHER_CONDITIONS(FinMF, kDscFinMF)
DSC_FINISHER_CONDITIONS(Fin50, kDscFin50)
DSC_FINISHER_CONDITIONS(Fin100, kDscFin100)
DSC_FINISHER_CONDITIONS(Fin100Ex, kDscFin100Ex)
#undef DSC_FINISHER_CONDITIONS
