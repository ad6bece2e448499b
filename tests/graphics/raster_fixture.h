// A Pdev of the stream fixture that is also a device of the engine, with a
// device surface whose drawing calls come to the driver's hooks, and the
// records of the stream read back one by one.
#pragma once

#include "graphics/gr_pdev.h"
#include "graphics/gr_record_bytes.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"
#include "tests/graphics/stream_fixture.h"

#include <cstring>
#include <vector>

// Lets a raster test call the driver's hooks and then examine what they wrote. SetUp registers the
// hook table with the engine and leaves a locked surface to draw on; Records flushes the stream,
// decodes it and cuts out the bytes of each record, and Codes reduces the result to the code
// bytes. The engine device and the surface are both made from the pdev of the base fixture, so
// they are torn down before it.
struct StreamRecord {
    BYTE code;
    std::vector<BYTE> bytes;
    // Copied with memcpy because a field need not be aligned in memory; the caller must keep at +
    // 4 within the record.
    DWORD U32(size_t at) const {
        DWORD v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    LONG I32(size_t at) const { return static_cast<LONG>(U32(at)); }
};

class RasterTest : public StreamTest {
  protected:
    void SetUp() override {
        StreamTest::SetUp();
        DRVENABLEDATA data{DDI_DRIVER_VERSION_NT5_01, kGrHookCount,
                           const_cast<DRVFN*>(grHookTable)};
        hdev = zelp::platform::GdiCreateDevice(&data, reinterpret_cast<DHPDEV>(pdev));
        ASSERT_NE(hdev, nullptr);
        pdev->hdev = hdev;
        pdev->pageWidth = 2000;
        pdev->pageHeight = 3000;
        device =
            EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), SIZEL{2000, 3000}, BMF_24BPP);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(EngAssociateSurface(device, hdev, 0x4EB));
        surface = EngLockSurface(device);
    }
    void TearDown() override {
        // The reverse of SetUp: the surface goes before the device it is associated with.
        EngDeleteSurface(device);
        zelp::platform::GdiDeleteDevice(hdev);
        StreamTest::TearDown();
    }

    // The records written since the last call.
    std::vector<StreamRecord> Records() {
        const std::vector<BYTE> stream = Flushed();
        std::vector<StreamRecord> out;
        if (stream.empty()) {
            return out;
        }
        const zelp::jobdecode::JobListing listing =
            zelp::jobdecode::JobDecodeStream(stream.data(), stream.size());
        EXPECT_TRUE(listing.ok) << listing.fault;
        // The records of the run of record packets, joined.
        std::vector<BYTE> run;
        // A packet has an 8-byte header, with its type in byte 0 and the payload length in bytes 4
        // to 7.
        for (std::size_t at = 0; at + 8 <= stream.size();) {
            DWORD length = 0;
            std::memcpy(&length, &stream[at + 4], 4);
            if (stream[at] == kPacketRecords) {
                run.insert(run.end(), stream.begin() + static_cast<std::ptrdiff_t>(at + 8),
                           stream.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
            }
            at += 8 + length;
        }
        for (const zelp::jobdecode::JobItem& item : listing.items) {
            if (item.kind != zelp::jobdecode::JobItemKind::Record) {
                continue;
            }
            // The offset counts in the joined payloads, without packet headers, so a record split
            // between packets is still one contiguous range here.
            const auto* at = run.data() + item.streamOffset;
            out.push_back({item.code, std::vector<BYTE>(at, at + item.length)});
        }
        return out;
    }
    static std::vector<BYTE> Codes(const std::vector<StreamRecord>& records) {
        std::vector<BYTE> codes;
        for (const StreamRecord& r : records) {
            codes.push_back(r.code);
        }
        return codes;
    }

    HDEV hdev = nullptr;
    HSURF device = nullptr;
    SURFOBJ* surface = nullptr;
};
