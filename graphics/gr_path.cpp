// Paths as path records: built in place in the record buffer from the
// engine's enumeration, subpath by subpath, in 28.4 fixed-point points.
// Every write is checked against the room reserved: a path that holds more
// than its curve count announced, or a curve run that is not a multiple of
// three points, is refused and its reservation given back, so that the
// stream stays readable.
#include "graphics/gr_path.h"

#include "graphics/gr_pdev.h"
#include "graphics/gr_record_bytes.h"
#include "graphics/gr_records.h"
#include "platform/gdi/gdi_engine.h"

#include <cstdint>

namespace {

enum : DWORD { kSegmentLine = 0, kSegmentBezier = 1 };

// The enumeration of a path, kept across the subpaths of one path.
struct PathEnum {
    PATHOBJ* path;
    bool more = true;
    explicit PathEnum(PATHOBJ* p) : path(p) { PATHOBJ_vEnumStart(p); }
};

struct PathCounts {
    std::uint64_t lines = 0;
    std::uint64_t curves = 0;
    std::uint64_t subpaths = 0;
    bool closed = false;
};

// Writes subpaths from the enumeration into [at, end): all that remain, or
// one when single.  Null when the path is malformed or does not fit.
// emptyFails: a PATHDATA without points refuses the path (glyph outlines).
BYTE* WriteSubpaths(PathEnum& e, BYTE* at, const BYTE* end, LONG dx, LONG dy, bool single,
                    bool emptyFails, PathCounts* counts) {
    BYTE* slot = nullptr; // the open subpath's segment count
    DWORD segments = 0;
    auto room = [&](std::uint64_t n) { return static_cast<std::uint64_t>(end - at) >= n; };
    auto putPoint = [&](const POINTFIX& p) {
        GrPut32(at, static_cast<DWORD>(p.x) + static_cast<DWORD>(dx));
        GrPut32(at + 4, static_cast<DWORD>(p.y) + static_cast<DWORD>(dy));
        at += 8;
    };
    auto finish = [&]() {
        GrPut32(slot, segments);
        ++counts->subpaths;
        slot = nullptr;
    };
    while (e.more) {
        PATHDATA pd{};
        e.more = PATHOBJ_bEnum(e.path, &pd) != FALSE;
        if (pd.count == 0 || pd.pptfx == nullptr) {
            if (emptyFails) {
                return nullptr;
            }
            continue;
        }
        ULONG first = 0;
        if ((pd.flags & PD_BEGINSUBPATH) != 0 || slot == nullptr) {
            if (slot != nullptr) {
                finish();
            }
            if (!room(12)) {
                return nullptr;
            }
            slot = at;
            at += 4;
            putPoint(pd.pptfx[0]);
            segments = 0;
            first = 1;
        }
        const ULONG points = pd.count - first;
        if ((pd.flags & PD_BEZIERS) != 0) {
            if (points % 3 != 0 || !room(std::uint64_t{points} / 3 * 28)) {
                return nullptr;
            }
            for (ULONG i = first; i < pd.count; i += 3) {
                GrPut32(at, kSegmentBezier);
                at += 4;
                putPoint(pd.pptfx[i]);
                putPoint(pd.pptfx[i + 1]);
                putPoint(pd.pptfx[i + 2]);
            }
            segments += points / 3;
            counts->curves += points / 3;
        } else {
            if (!room(std::uint64_t{points} * 12)) {
                return nullptr;
            }
            for (ULONG i = first; i < pd.count; ++i) {
                GrPut32(at, kSegmentLine);
                at += 4;
                putPoint(pd.pptfx[i]);
            }
            segments += points;
            counts->lines += points;
        }
        if ((pd.flags & PD_CLOSEFIGURE) != 0) {
            counts->closed = true;
        }
        if ((pd.flags & PD_ENDSUBPATH) != 0) {
            finish();
            if (single) {
                return at;
            }
        }
    }
    if (slot != nullptr) {
        finish();
    }
    return at;
}

std::uint64_t DataWords(const PathCounts& c) {
    return 3 * c.lines + 7 * c.curves + 3 * c.subpaths + (c.subpaths > 1 ? 1 : 0);
}

void PutHeader(BYTE* record, PATHOBJ* path, BYTE use, const PathCounts& c, DWORD length,
               bool several) {
    record[0] = c.curves != 0 ? kRecCurvePath : kRecLinePath;
    record[1] = 0;
    record[2] = static_cast<BYTE>(use | (several ? kPathFlagSubpaths : 0) |
                                  (c.closed ? kPathFlagClosed : 0));
    record[3] = 0;
    GrPut32(record + 4, length);
    RECTFX bounds{};
    PATHOBJ_vGetBounds(path, &bounds);
    GrPutRect(record + 8,
              RECTL{bounds.xLeft >> 4, bounds.yTop >> 4, bounds.xRight >> 4, bounds.yBottom >> 4});
    GrPut32(record + 24, static_cast<DWORD>(DataWords(c)));
}

// Gives a refused record's room back.
std::nullptr_t Refuse(Pdev* pdev, BYTE* record) {
    GrAlignRecordEnd(&pdev->channel, record);
    return nullptr;
}

} // namespace

BYTE* GrReservePathRecord(Pdev* pdev, ULONG curves, DWORD* size) {
    const std::uint64_t n = (std::uint64_t{curves} + 1) * kPathBytesPerCurve;
    if (n > 0xFFFFFFF0u) {
        return nullptr;
    }
    *size = static_cast<DWORD>(n);
    return GrReserveRecord(&pdev->channel, *size);
}

BYTE* GrAllocPathBuffer(Pdev* pdev, ULONG curves, DWORD* size) {
    const std::uint64_t n = std::uint64_t{curves} * kPathBytesPerCurve + 16;
    if (n > 0xFFFFFFF0u) {
        return nullptr;
    }
    *size = static_cast<DWORD>(n);
    return static_cast<BYTE*>(GrPoolAlloc(pdev->pool, *size));
}

BYTE* GrWritePathRecord(Pdev* pdev, PATHOBJ* path, BYTE use) {
    if (path == nullptr) {
        return nullptr;
    }
    DWORD size = 0;
    BYTE* record = GrReservePathRecord(pdev, path->cCurves, &size);
    if (record == nullptr) {
        return nullptr;
    }
    PathEnum e(path);
    PathCounts counts;
    BYTE* end =
        WriteSubpaths(e, record + kPathHeaderBytes, record + size, 0, 0, false, false, &counts);
    if (end == nullptr) {
        return Refuse(pdev, record);
    }
    if (use == kPathStroke && counts.closed && counts.subpaths > 1) {
        // A closed figure is stroked with its own join at the start: one
        // record per subpath.
        GrAlignRecordEnd(&pdev->channel, record);
        return GrEncodePathRecord(pdev, path, use);
    }
    PutHeader(record, path, use, counts, static_cast<DWORD>(end - record), counts.subpaths > 1);
    GrAlignRecordEnd(&pdev->channel, end);
    return record;
}

BYTE* GrEncodePathRecord(Pdev* pdev, PATHOBJ* path, BYTE use) {
    if (path == nullptr) {
        return nullptr;
    }
    const RecordMark mark = GrMarkRecord(&pdev->channel);
    BYTE* first = nullptr;
    PathEnum e(path);
    while (e.more) {
        DWORD size = 0;
        BYTE* record = GrReservePathRecord(pdev, path->cCurves, &size);
        if (record == nullptr) {
            GrRollBackRecord(&pdev->channel, mark);
            return nullptr;
        }
        PathCounts counts;
        BYTE* end =
            WriteSubpaths(e, record + kPathHeaderBytes, record + size, 0, 0, true, false, &counts);
        if (end == nullptr) {
            Refuse(pdev, record);
            GrRollBackRecord(&pdev->channel, mark);
            return nullptr;
        }
        if (counts.subpaths == 0) {
            GrAlignRecordEnd(&pdev->channel, record); // only empty data was left
            break;
        }
        PutHeader(record, path, use, counts, static_cast<DWORD>(end - record), false);
        GrAlignRecordEnd(&pdev->channel, end);
        if (first == nullptr) {
            first = record;
        }
    }
    return first;
}

DWORD GrWriteGlyphPathRecord(Pdev*, PATHOBJ* path, BOOL* closed, BYTE* buffer, DWORD capacity,
                             LONG dx, LONG dy) {
    if (path == nullptr || buffer == nullptr || capacity < 4) {
        return 0;
    }
    PathEnum e(path);
    PathCounts counts;
    BYTE* end = WriteSubpaths(e, buffer + 4, buffer + capacity, dx, dy, false, true, &counts);
    if (end == nullptr) {
        return 0;
    }
    GrPut32(buffer, static_cast<DWORD>(DataWords(counts)));
    if (closed != nullptr) {
        *closed = counts.closed ? TRUE : FALSE;
    }
    return GrRound4(static_cast<DWORD>(end - buffer));
}
