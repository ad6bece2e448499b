// Colour transforms of host colour management, with real ICC profiles made
// by Little CMS.
#include "platform/gdi/icm.h"
#include "tests/graphics/raster_fixture.h"

#include <lcms2.h>

namespace color_transform_test {

namespace {

// Runs the driver's colour transform calls against ICC profiles built in memory with Little CMS. A
// test makes a profile and a source colour space, has Create open a transform that is kept with
// the Pdev, and converts a few pixels through it to judge the result by value. The fixture also
// counts open colour handles before and after each test, so a transform or profile left open fails
// the test even when the colours are right. A last test reads a profile header and needs no Pdev.
std::vector<BYTE> SaveProfile(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    // The first call has no buffer and only reports the size; the second fills a vector of that
    // size. These checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
    std::vector<BYTE> bytes(size);
    EXPECT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
    // The helper takes over the profile and closes it, so callers can pass a freshly created one
    // without keeping the handle.
    cmsCloseProfile(profile);
    return bytes;
}

std::vector<BYTE> SrgbProfile() {
    return SaveProfile(cmsCreate_sRGBProfile());
}

std::vector<BYTE> GreyProfile() {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    // The profile holds its own copy of the curve, so the curve can be freed before the profile is
    // saved.
    cmsFreeToneCurve(curve);
    return SaveProfile(grey);
}

// A valid baseline space. Tests change single fields of it, so that a different outcome comes from
// the changed field.
LOGCOLORSPACEW Srgb() {
    LOGCOLORSPACEW space{};
    space.lcsSignature = LCS_SIGNATURE;
    space.lcsVersion = 0x400;
    space.lcsSize = sizeof space;
    space.lcsCSType = LCS_sRGB;
    space.lcsIntent = LCS_GM_IMAGES;
    return space;
}

class ColorTransformTest : public RasterTest {
  protected:
    void SetUp() override {
        RasterTest::SetUp();
        // The count is taken as a baseline instead of assuming zero, so handles already open in
        // the process do not matter.
        live = IcmLiveHandles();
    }
    void TearDown() override {
        // Compared before the base fixture is torn down, so a test must have closed its transform
        // and profile itself by now; the teardown of the Pdev comes too late to hide a leak.
        EXPECT_EQ(IcmLiveHandles(), live);
        RasterTest::TearDown();
    }
    // The vector must not be const because the driver call takes a plain pointer. An empty vector
    // passes a size of 0, which the bad profile test relies on.
    HANDLE Create(std::vector<BYTE>& profile, LOGCOLORSPACEW* space) {
        return DrvIcmCreateColorTransform(reinterpret_cast<DHPDEV>(pdev), space, nullptr, 0,
                                          profile.data(), static_cast<ULONG>(profile.size()),
                                          nullptr, 0, 0);
    }
    LONG live = 0;
};

TEST_F(ColorTransformTest, SrgbToSrgbKeepsColours) {
    std::vector<BYTE> profile = SrgbProfile();
    LOGCOLORSPACEW space = Srgb();
    HANDLE transform = Create(profile, &space);
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(IcmLiveHandles(), live + 2); // the transform and its profile
    const BYTE in[12] = {0, 0, 0, 255, 255, 255, 200, 30, 90, 12, 128, 250};
    BYTE out[12] = {};
    ASSERT_TRUE(TranslateBitmapBits(static_cast<HTRANSFORM>(transform), const_cast<BYTE*>(in),
                                    BM_RGBTRIPLETS, 4, 1, 0, out, BM_RGBTRIPLETS, 0, nullptr, 0));
    // Source and destination are both sRGB, so each channel should come back as it went in; one
    // step is allowed for rounding on the way through the profile.
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(out[i], in[i], 1) << i;
    }
    EXPECT_TRUE(DrvIcmDeleteColorTransform(reinterpret_cast<DHPDEV>(pdev), transform));
    EXPECT_EQ(IcmLiveHandles(), live);
    // A second deletion of the same handle closes nothing.
    EXPECT_TRUE(DrvIcmDeleteColorTransform(reinterpret_cast<DHPDEV>(pdev), transform));
    EXPECT_EQ(IcmLiveHandles(), live);
}

TEST_F(ColorTransformTest, GreyDestinationProfile) {
    std::vector<BYTE> profile = GreyProfile();
    LOGCOLORSPACEW space = Srgb();
    space.lcsIntent = LCS_GM_GRAPHICS;
    HANDLE transform = Create(profile, &space);
    ASSERT_NE(transform, nullptr);
    // Blue, green, red quads in memory: white, black, mid grey.
    const BYTE in[12] = {255, 255, 255, 0, 0, 0, 0, 0, 119, 119, 119, 0};
    BYTE out[4] = {};
    ASSERT_TRUE(TranslateBitmapBits(static_cast<HTRANSFORM>(transform), const_cast<BYTE*>(in),
                                    BM_xRGBQUADS, 3, 1, 0, out, BM_GRAY, 0, nullptr, 0));
    // White and black must land within one step of the ends. Mid grey is only held between 41 and
    // 214, enough to show that it was converted and not clipped to either end.
    EXPECT_GE(out[0], 254);
    EXPECT_LE(out[1], 1);
    EXPECT_GT(out[2], 40);
    EXPECT_LT(out[2], 215);
    // A grey destination cannot be written as RGB.
    EXPECT_FALSE(TranslateBitmapBits(static_cast<HTRANSFORM>(transform), const_cast<BYTE*>(in),
                                     BM_xRGBQUADS, 3, 1, 0, out, BM_RGBTRIPLETS, 0, nullptr, 0));
    EXPECT_TRUE(DrvIcmDeleteColorTransform(reinterpret_cast<DHPDEV>(pdev), transform));
}

TEST_F(ColorTransformTest, SecondCreationReplacesTheFirstPair) {
    std::vector<BYTE> profile = SrgbProfile();
    LOGCOLORSPACEW space = Srgb();
    HANDLE first = Create(profile, &space);
    HANDLE second = Create(profile, &space);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Two creations leave two handles, not four: the second one has closed the first transform and
    // its profile. From here on the first handle is stale, and only the second is deleted.
    EXPECT_EQ(IcmLiveHandles(), live + 2);
    EXPECT_TRUE(DrvIcmDeleteColorTransform(reinterpret_cast<DHPDEV>(pdev), second));
}

TEST_F(ColorTransformTest, PdevReleaseClosesWhatIsLeft) {
    std::vector<BYTE> profile = SrgbProfile();
    LOGCOLORSPACEW space = Srgb();
    ASSERT_NE(Create(profile, &space), nullptr);
    // No delete call comes before this, so both handles are still open. Both slots must be null
    // afterwards, and TearDown checks that the handles were really closed and not just forgotten.
    GrFreeColorTransforms(pdev); // as the Pdev's release does
    EXPECT_EQ(pdev->colorTransforms[0], nullptr);
    EXPECT_EQ(pdev->colorTransforms[1], nullptr);
}

TEST_F(ColorTransformTest, CalibratedColourSpaceBuildsItsOwnProfile) {
    std::vector<BYTE> profile = SrgbProfile();
    LOGCOLORSPACEW space = Srgb();
    // With this type the colours are described by the end points and gammas set below, which the
    // plain sRGB space leaves at zero.
    space.lcsCSType = LCS_CALIBRATED_RGB;
    // sRGB primaries as XYZ in 2.30 fixed point, gamma 2.2 in 8.8.
    auto fx = [](double v) { return static_cast<FXPT2DOT30>(v * 1073741824.0); };
    // Each row is the X, Y and Z of one primary, in the order red, green, blue. The Y values
    // 0.2126, 0.7152 and 0.0722 add up to 1, the luminance of white. In 2.30 format 1.0 is 1 <<
    // 30, so 0.4124 is stored as 442811128.
    space.lcsEndpoints = {{fx(0.4124), fx(0.2126), fx(0.0193)},
                          {fx(0.3576), fx(0.7152), fx(0.1192)},
                          {fx(0.1805), fx(0.0722), fx(0.9505)}};
    // 2.2 * 256 is 563.2, cut to 563.
    space.lcsGammaRed = space.lcsGammaGreen = space.lcsGammaBlue = 563;
    HANDLE transform = Create(profile, &space);
    ASSERT_NE(transform, nullptr);
    const BYTE in[6] = {255, 255, 255, 255, 0, 0};
    BYTE out[6] = {};
    ASSERT_TRUE(TranslateBitmapBits(static_cast<HTRANSFORM>(transform), const_cast<BYTE*>(in),
                                    BM_RGBTRIPLETS, 2, 1, 0, out, BM_RGBTRIPLETS, 0, nullptr, 0));
    // The space only approximates sRGB, so the limits are wider than in the sRGB to sRGB test:
    // white may lose 5 steps, and red must stay strong in its first channel and weak in its
    // second.
    EXPECT_GE(out[0], 250);
    EXPECT_GE(out[3], 230); // red stays red
    EXPECT_LE(out[4], 40);
    EXPECT_TRUE(DrvIcmDeleteColorTransform(reinterpret_cast<DHPDEV>(pdev), transform));
}

TEST_F(ColorTransformTest, BadProfilesAndSpacesGiveNoTransform) {
    std::vector<BYTE> junk(200, 0x41);
    LOGCOLORSPACEW space = Srgb();
    EXPECT_EQ(Create(junk, &space), nullptr);
    std::vector<BYTE> empty;
    EXPECT_EQ(Create(empty, &space), nullptr);
    // The profile is good this time, so the cleared signature of the space is what stops the
    // transform.
    std::vector<BYTE> profile = SrgbProfile();
    space.lcsSignature = 0;
    EXPECT_EQ(Create(profile, &space), nullptr); // the profile stays open with the Pdev
    // Deleting with a null handle still succeeds and closes the profile kept from the failed
    // creation; otherwise the handle count in TearDown would not match.
    EXPECT_TRUE(DrvIcmDeleteColorTransform(reinterpret_cast<DHPDEV>(pdev), nullptr));
    EXPECT_EQ(DrvIcmCreateColorTransform(nullptr, &space, nullptr, 0, profile.data(),
                                         static_cast<ULONG>(profile.size()), nullptr, 0, 0),
              nullptr);
}

TEST(ColorProfileHeader, FieldsComeInHostOrderFromTheProfilesOwnHeader) {
    std::vector<BYTE> bytes = SrgbProfile();
    // Header fields are stored with the high byte first, so these four bytes must read as
    // 0x4B41564F on a little-endian host too. Four different letters make a missing or partial
    // byte swap visible.
    bytes[48] = 'K'; // manufacturer, which lcms writes as zero
    bytes[49] = 'A';
    bytes[50] = 'V';
    bytes[51] = 'O';
    // The profile is opened from memory, so the vector has to outlive the calls that use it.
    PROFILE source{PROFILE_MEMBUFFER, bytes.data(), static_cast<DWORD>(bytes.size())};
    HPROFILE profile = OpenColorProfileW(&source, PROFILE_READ, 1, 3);
    ASSERT_NE(profile, nullptr);
    PROFILEHEADER header{};
    ASSERT_TRUE(GetColorProfileHeader(profile, &header));
    EXPECT_EQ(header.phSize, bytes.size());
    EXPECT_EQ(header.phClass, 0x6D6E7472u); // 'mntr'
    EXPECT_EQ(header.phDataColorSpace, SPACE_RGB);
    EXPECT_EQ(header.phSignature, LCS_SIGNATURE_ACSP);
    EXPECT_EQ(header.phManufacturer, 0x4B41564Fu);
    EXPECT_TRUE(CloseColorProfile(profile));
    EXPECT_FALSE(GetColorProfileHeader(nullptr, &header));
}

} // namespace

} // namespace color_transform_test
