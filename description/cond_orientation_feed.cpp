// The feed direction that the installed finisher needs: the first unit of
// the chain that is installed decides from the effective paper, the sheet
// orientation and the punch and staple choices.
#include "description/cond_orientation.h"

#include "description/cond_paper.h"
#include "description/cond_readers.h"
#include "settings/paper_rules.h"

namespace {

// Which way the sheet lies and the choices being made.
struct FeedJob {
    DWORD paper;
    bool turned; // condition 819
    // Whether punching is chosen at all; the position in punch counts only when this is set.
    bool punchOn;
    bool stapleOn;
    DWORD punch;  // punch position
    DWORD staple; // staple position
};

// For a sheet that is not turned, the top edge calls for portrait feed and the side edge for
// landscape; turning the sheet swaps the two.
DWORD TopEdge(const FeedJob& job) {
    return job.turned ? kDscFeedLand : kDscFeedPort;
}
DWORD SideEdge(const FeedJob& job) {
    return job.turned ? kDscFeedPort : kDscFeedLand;
}

// Papers each unit takes.
enum class Papers { Common, CommonWithA5, BF, Type14, Type15, Dom };
// HLT is kept apart from the paper lists, because units that share a list can differ on it.
enum class Hlt { Never, Always, WithFin2000 };

bool TakesPaper(SettingContext* ctx, Papers papers, Hlt hlt, DWORD p) {
    // A failed HLT test does not refuse the paper yet; it goes on to the unit's list like any
    // other.
    if (DscPaperCode(p) == kDscPaperHLT &&
        (hlt == Hlt::Always || (hlt == Hlt::WithFin2000 && DscHasFin2000Unit(ctx)))) {
        return true;
    }
    switch (papers) {
    case Papers::Common:
        return DscIsFinisherCommonPaper(p);
    case Papers::CommonWithA5:
        return DscIsFinisherCommonPaper(p) || DscPaperCode(p) == kDscPaperA5;
    case Papers::BF:
        return DscIsPaperIn(p, {kDscPaperA3, kDscPaperA4, kDscPaperB4, kDscPaperLetter,
                                kDscPaperLegal, kDscPaperDLT, kDscPaperFolio});
    case Papers::Type14:
        return DscIsPaperIn(p, {kDscPaperA3, kDscPaperA4, kDscPaperB4, kDscPaperB5, kDscPaperLetter,
                                kDscPaperLegal, kDscPaperDLT, kDscPaperFolio, kDscPaper8K,
                                kDscPaper16K, kDscPaperExecutive});
    case Papers::Type15:
        return DscIsPaperIn(p, {kDscPaperA3, kDscPaperA4, kDscPaperB4, kDscPaperB5, kDscPaperLetter,
                                kDscPaperLegal, kDscPaperDLT, kDscPaperF, kDscPaperFoolscap,
                                kDscPaperFolio, kDscPaper8K, kDscPaper16K, kDscPaperExecutive,
                                kDscPaperA3Wide});
    case Papers::Dom:
        return DscIsPaperIn(p, {kDscPaperA3, kDscPaperA4, kDscPaperB4, kDscPaperB5, kDscPaperLetter,
                                kDscPaperLegal, kDscPaperDLT});
    }
    return false;
}

// How a unit's punch positions map to feed directions.
enum class Punch { None, All, TopSideOnly, AllAnd66 };

// The punch step: a direction, or 0 to go on to the staple step.
DWORD PunchStep(Punch punch, const FeedJob& job) {
    const DWORD t = job.punch;
    // Position 66 asks for portrait feed whichever way the sheet is turned, and only for units
    // with AllAnd66. For the others it matches nothing and the staple step decides.
    if (punch == Punch::AllAnd66 && t == 66) {
        return kDscFeedPort;
    }
    // Positions 49 to 51 are left out for TopSideOnly. Position 17 on a turned sheet gives
    // landscape, on an unturned one portrait.
    const bool top = t == 1 || t == 17 || t == 33 || (punch != Punch::TopSideOnly && t == 49);
    const bool side = t == 2 || t == 3 || t == 18 || t == 19 || t == 34 || t == 35 ||
                      (punch != Punch::TopSideOnly && (t == 50 || t == 51));
    if (top) {
        return TopEdge(job);
    }
    if (side) {
        return SideEdge(job);
    }
    // Here the value means that punching has no say, not that the job is refused; the caller then
    // goes on to the staple step.
    return kDscFeedNone;
}

// The same staple code can lead to different directions on different units, so each step of the
// chain names its own mapping.
enum class Staple { Full, FullWith68, Fin1000, BF, Type14, Type15 };

DWORD StapleStep(Staple staple, const FeedJob& job) {
    // Without stapling nothing ties the sheet to an edge. This is also the result when neither
    // punching nor stapling is chosen and the paper is accepted.
    if (!job.stapleOn) {
        return kDscFeedEither;
    }
    const DWORD s = job.staple;
    switch (staple) {
    case Staple::Full:
    case Staple::FullWith68:
        if (s == 33 || s == 65) {
            return TopEdge(job);
        }
        if (s == 34 || s == 66 || s == 67) {
            return SideEdge(job);
        }
        if (s == 49 || s == 50) {
            return kDscFeedEither;
        }
        // Full and FullWith68 differ only in this position: 68 forces portrait feed for the second
        // and is refused for the first.
        return s == 68 && staple == Staple::FullWith68 ? kDscFeedPort : kDscFeedNone;
    case Staple::Fin1000:
        return s == 33 ? TopEdge(job) : s == 34 ? SideEdge(job) : kDscFeedNone;
    case Staple::BF:
        // Here 33 and 34 leave the direction open, while the Full and Fin1000 mappings tie them to
        // the top and side edge.
        if (s == 33 || s == 34) {
            return kDscFeedEither;
        }
        if (s == 65) {
            return TopEdge(job);
        }
        if (s == 66 || s == 67) {
            return SideEdge(job);
        }
        return s == 68 ? kDscFeedPort : kDscFeedNone;
    case Staple::Type14:
        // The reverse holds for 49 and 50: tied to an edge here, free in the Full and Type15
        // mappings.
        return s == 49 ? TopEdge(job) : s == 50 ? SideEdge(job) : kDscFeedNone;
    case Staple::Type15:
        if (s == 49 || s == 50) {
            return kDscFeedEither;
        }
        if (s == 65) {
            return TopEdge(job);
        }
        return s == 66 || s == 67 ? SideEdge(job) : kDscFeedNone;
    }
    return kDscFeedNone;
}

// The chain keeps spans over these arrays, not copies, so they must have static storage like the
// chain itself.
constexpr SettingItem kFin2000Or3000NoPunch[] = {kDscItemOutputOptionTypeFin2000NoPunch,
                                                 kDscItemOutputOption2TypeFin3000NoPunch};
constexpr SettingItem kFin1NoPunch[] = {kDscItemOutputOption2TypeFIN1NoPunch};
constexpr SettingItem kFin2NoPunch[] = {kDscItemOutputOption2TypeFIN2NoPunch};
constexpr SettingItem kFin3NoPunch[] = {kDscItemOutputOption2TypeFIN3NoPunch};
constexpr SettingItem kFin4NoPunch[] = {kDscItemOutputOption2TypeFIN4NoPunch};

// The chain of finisher units, in the order they are asked.
struct FeedStep {
    // Called without a null check, so every step needs a function.
    BOOL (*installed)(SettingContext* ctx);
    Papers papers;
    Hlt hlt;
    Punch punch;
    // Empty for the steps with Punch::None, where the list is not consulted.
    std::span<const SettingItem> noPunchItems;
    Staple staple;
};
// The order is part of the result, since only the first installed unit is used. Moving a step
// changes the answer for printers on which more than one of these tests holds.
constexpr FeedStep kChain[] = {
    {DscHasFin2000Or3000Unit, Papers::CommonWithA5, Hlt::WithFin2000, Punch::All,
     kFin2000Or3000NoPunch, Staple::Full},
    {DscHasFin1000Unit, Papers::Common, Hlt::Never, Punch::None, {}, Staple::Fin1000},
    {DscHasFinBFUnit, Papers::BF, Hlt::Never, Punch::None, {}, Staple::BF},
    {DscHasType14Unit, Papers::Type14, Hlt::Never, Punch::None, {}, Staple::Type14},
    {DscHasType15Unit, Papers::Type15, Hlt::Never, Punch::None, {}, Staple::Type15},
    {DscHasFin1Unit, Papers::CommonWithA5, Hlt::Always, Punch::All, kFin1NoPunch,
     Staple::FullWith68},
    {DscHasFin100ExUnit, Papers::CommonWithA5, Hlt::Always, Punch::TopSideOnly, kFin3NoPunch,
     Staple::FullWith68},
    {DscHasFin50Unit, Papers::CommonWithA5, Hlt::Always, Punch::All, kFin2NoPunch, Staple::Full},
    {DscHasFin100Unit, Papers::CommonWithA5, Hlt::Always, Punch::AllAnd66, kFin3NoPunch,
     Staple::FullWith68},
    {DscHasFinDomUnit, Papers::Dom, Hlt::Always, Punch::All, kFin4NoPunch, Staple::FullWith68},
};

} // namespace

DWORD DscDecideFeedDirection(SettingContext* ctx) {
    for (const FeedStep& step : kChain) {
        if (!step.installed(ctx)) {
            continue;
        }
        // Read only once an installed unit is found. The initializers follow the field order of
        // FeedJob, so both must be changed together.
        const FeedJob job{StgGetEffectivePaper(ctx),
                          DscCondPrintPaperOrient(ctx) != 0,
                          DscGetFuncSelectPunch(ctx) != 0,
                          DscGetFuncSelectStaple(ctx) != 0,
                          DscGetPunchType(ctx),
                          DscGetStapleType(ctx)};
        // A paper that this unit cannot take ends the search; later units are not tried, even if
        // one of them is installed and takes it.
        if (!TakesPaper(ctx, step.papers, step.hlt, job.paper)) {
            return kDscFeedNone;
        }
        // Punching goes before stapling. On an unturned sheet with punch position 1 and staple 34,
        // a unit of type Punch::All returns portrait, although the staple alone would ask for
        // landscape under Staple::Full. A set no-punch item makes the punch choice count for
        // nothing.
        if (step.punch != Punch::None && job.punchOn && !DscIsAnyItemSet(ctx, step.noPunchItems)) {
            const DWORD direction = PunchStep(step.punch, job);
            if (direction != kDscFeedNone) {
                return direction;
            }
        }
        return StapleStep(step.staple, job);
    }
    return kDscFeedNone;
}

// Holds only when portrait is the one direction left. For kDscFeedEither and kDscFeedNone both
// this and DscCondForceFeedLand are 0, so a 0 from one does not imply a 1 from the other.
BOOL DscCondForceFeedPort(SettingContext* ctx) {
    return DscDecideFeedDirection(ctx) == kDscFeedPort ? TRUE : FALSE;
}

BOOL DscCondForceFeedLand(SettingContext* ctx) {
    return DscDecideFeedDirection(ctx) == kDscFeedLand ? TRUE : FALSE;
}
