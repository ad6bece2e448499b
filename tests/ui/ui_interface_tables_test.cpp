// The control-image and button-label tables the control kinds consult
// while they paint.
#include "tests/settings/item_fixture.h"
#include "ui/ui_interface_tables.h"

#include <gtest/gtest.h>

namespace ui_interface_tables_test {

namespace {

TEST(UiInterfaceTables, ControlImagesByOptionAndGreyedState) {
    ControlRecord colour{};
    colour.controlId = 2937;
    EXPECT_EQ(FmGetControlImageId(&colour, 13137), 7447);
    EXPECT_EQ(FmGetControlImageId(&colour, 13140), 7448);
    colour.state = 0x0004;
    EXPECT_EQ(FmGetControlImageId(&colour, 13137), 7451);
    EXPECT_EQ(FmGetControlImageId(&colour, 13139), 7449);
    EXPECT_EQ(FmGetControlImageId(&colour, 0), 0);
    EXPECT_EQ(FmGetControlImageId(&colour, 13141), 0);
    EXPECT_EQ(FmGetControlOptionTextId(&colour, 13137), 0);
    ControlRecord other{};
    other.controlId = 2936;
    EXPECT_EQ(FmGetControlImageId(&other, 13137), 0);
    EXPECT_EQ(FmGetControlImageId(nullptr, 13137), 0);
}

TEST(UiInterfaceTables, ButtonLabelsAndTheirSlot) {
    auto fixture = MakeItemFixture();
    SettingContext* ctx = &fixture->ctx;
    ASSERT_NE(ctx->work, nullptr);
    struct Case {
        WORD control;
        WORD label;
    } cases[] = {{2003, 13187}, {2037, 13198}, {2803, 13196}, {3115, 13199}, {2001, 0}};
    for (const Case& c : cases) {
        ControlRecord button{};
        button.controlId = c.control;
        ctx->work->buttonLabelId = 1;
        EXPECT_EQ(FmSetButtonLabelId(ctx, &button), c.label) << c.control;
        EXPECT_EQ(ctx->work->buttonLabelId, c.label);
    }
    FmClearButtonLabelId(ctx);
    EXPECT_EQ(ctx->work->buttonLabelId, 0);
}

} // namespace

} // namespace ui_interface_tables_test
