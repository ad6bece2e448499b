// The process cache of descriptions: one image per description file, a
// changed file is noticed, and processes that compile at once leave one
// good compiled file.
#include "description/desc_cache.h"
#include "description/evaluator_stack.h"
#include "tests/description/desc_image_fixture.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace desc_cache_test {

namespace {

using namespace zelp::test;

std::string Description(const char* dll) {
    return std::string("*FileVersion: 8.62\n*UIResDLLName: \"") + dll + "\"\n";
}

class DescCacheTest : public DescriptionMachineTest {};

TEST_F(DescCacheTest, PrintersWithSameTailedFileNamesKeepTheirOwnDescriptions) {
    // Both names end in the same twelve characters.
    HANDLE one = AddPrinter(u"One", u"ONE_LONGNAME.ZPD", Description("ONE.DLL"));
    HANDLE two = AddPrinter(u"Two", u"TWO_LONGNAME.ZPD", Description("TWO.DLL"));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    SettingContext* a = ContextFor(one);
    SettingContext* b = ContextFor(two);
    a->description = DscLoadDescription(a);
    b->description = DscLoadDescription(b);
    ASSERT_NE(a->description, nullptr);
    ASSERT_NE(b->description, nullptr);
    EXPECT_EQ(std::u16string(DscGetUiResDllName(a)), u"ONE.DLL");
    EXPECT_EQ(std::u16string(DscGetUiResDllName(b)), u"TWO.DLL");
    // A second context of a printer shares the cached image.
    EXPECT_EQ(DscLoadDescription(ContextFor(one)), a->description);
    EXPECT_EQ(DscGetLoadCounters().cacheHits, 1u);
    EXPECT_EQ(DscGetLoadCounters().compiles, 2u);
    // The key is the whole path, whatever its case.
    EXPECT_EQ(DscCacheLookup(u"c:\\windows\\system32\\spool\\drivers\\x64\\3\\one_longname.zpd"),
              a->description);
    EXPECT_EQ(DscCacheLookup(u"C:\\Other\\ONE_LONGNAME.ZPD"), nullptr);
}

TEST_F(DescCacheTest, ChangedDescriptionIsLoadedAgain) {
    HANDLE printer = AddPrinter(u"One", u"ZLP186.ZPD", Description("OLD.DLL"));
    ASSERT_NE(printer, nullptr);
    SettingContext* old = ContextFor(printer);
    old->description = DscLoadDescription(old);
    ASSERT_NE(old->description, nullptr);
    WriteData(u"ZLP186.ZPD", Description("NEWER.DLL"));
    SettingContext* now = ContextFor(printer);
    now->description = DscLoadDescription(now);
    ASSERT_NE(now->description, nullptr);
    EXPECT_EQ(std::u16string(DscGetUiResDllName(now)), u"NEWER.DLL");
    // The context that still holds the old image reads it unharmed.
    EXPECT_EQ(std::u16string(DscGetUiResDllName(old)), u"OLD.DLL");
    EXPECT_EQ(DscLoadDescription(ContextFor(printer)), now->description);
}

// A hit asks no status of an unchanged file, yet another process's change
// of the description is seen by the very next load.
TEST_F(DescCacheTest, AnotherProcesssChangeIsSeenByTheNextHit) {
    HANDLE printer = AddPrinter(u"One", u"ZLP186.ZPD", Description("AAA.DLL"));
    ASSERT_NE(printer, nullptr);
    const std::string host = Host(DataPath(u"ZLP186.ZPD"));
    struct Step {
        const char* name;
        std::function<void()> change; // in the child
        const char16_t* dll;
    } steps[] = {
        {"rewritten, same size", [&] { WriteHostFile(host, Description("BBB.DLL")); }, u"BBB.DLL"},
        {"written in place",
         [&] {
             std::FILE* f = std::fopen(host.c_str(), "r+");
             std::string text = Description("CCC.DLL");
             std::fwrite(text.data(), 1, text.size(), f);
             std::fclose(f);
         },
         u"CCC.DLL"},
        {"replaced by a rename",
         [&] {
             WriteHostFile(host + ".new", Description("DDDD.DLL"));
             std::rename((host + ".new").c_str(), host.c_str());
         },
         u"DDDD.DLL"},
    };
    SettingContext* ctx = ContextFor(printer);
    DescImage* image = DscLoadDescription(ctx);
    ASSERT_NE(image, nullptr);
    for (const auto& step : steps) {
        // Two hits: the second is answered by the file's watch alone.
        EXPECT_EQ(DscLoadDescription(ctx), image) << step.name;
        EXPECT_EQ(DscLoadDescription(ctx), image) << step.name;
        std::uint64_t hits = DscGetLoadCounters().cacheHits;
        ASSERT_EQ(RunInChild([&] {
                      step.change();
                      return 0;
                  }),
                  0)
            << step.name;
        image = DscLoadDescription(ctx);
        ASSERT_NE(image, nullptr) << step.name;
        EXPECT_EQ(DscGetLoadCounters().cacheHits, hits) << step.name;
        EXPECT_EQ(std::u16string(DscImageUiResDllName(image)), step.dll) << step.name;
    }
}

TEST_F(DescCacheTest, RemovedDescriptionIsNotFound) {
    HANDLE printer = AddPrinter(u"One", u"ZLP186.ZPD", Description("OLD.DLL"));
    ASSERT_NE(printer, nullptr);
    SettingContext* ctx = ContextFor(printer);
    ctx->description = DscLoadDescription(ctx);
    ASSERT_NE(ctx->description, nullptr);
    const char16_t* path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLP186.ZPD";
    EXPECT_EQ(DscCacheLookup(path), ctx->description);
    // A file that cannot be looked up matches no kept state of it.
    ASSERT_TRUE(DeleteFileW(path));
    EXPECT_EQ(DscCacheLookup(path), nullptr);
    // Written again, it is loaded again.
    WriteData(u"ZLP186.ZPD", Description("OLD.DLL"));
    SettingContext* again = ContextFor(printer);
    again->description = DscLoadDescription(again);
    ASSERT_NE(again->description, nullptr);
    EXPECT_EQ(std::u16string(DscGetUiResDllName(again)), u"OLD.DLL");
}

TEST_F(DescCacheTest, EvaluatorStackOfAContext) {
    SettingContext* ctx = ContextFor(nullptr);
    ASSERT_EQ(DscAllocEvalStack(ctx), 0);
    ASSERT_NE(ctx->work->evalStack, nullptr);
    EXPECT_EQ(ctx->work->evalDepth, 0);
    ctx->work->evalStack[kEvalStackSize - 1] = 7;
    DscFreeEvalStack(ctx);
    EXPECT_EQ(ctx->work->evalStack, nullptr);
    DscFreeEvalStack(ctx);
    EXPECT_EQ(DscLoadDescription(ctx), nullptr); // no printer, no description
}

TEST_F(DescCacheTest, ProcessesCompilingAtOnceLeaveOneGoodFile) {
    HANDLE printer = AddPrinter(u"One", u"ZLP186.ZPD", Description("RACE.DLL"));
    ASSERT_NE(printer, nullptr);
    const std::u16string data = DataPath(u"ZLP186.ZPD");
    // Each child writes the compiled file many times without the mutex, as
    // a process would that compiles while another does.
    auto child = [&] {
        for (int i = 0; i < 40; ++i) {
            DescImage* image = DscCompileImage(nullptr, data.c_str(), TRUE);
            if (image == nullptr)
                return 1;
            DscFreeMemory(image);
        }
        return 0;
    };
    for (int r : zelp::test::RunInChildren(3, child))
        EXPECT_EQ(r, 0);
    DWORD size = 0;
    void* bytes = DscReadBcsFile(data.c_str(), &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(DscRelocateImage(bytes));
    EXPECT_EQ(std::u16string(DscImageUiResDllName(static_cast<DescImage*>(bytes))), u"RACE.DLL");
    DscFreeMemory(bytes);
    // Nothing but the description and its compiled file is left.
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(DataPath(u"ZLP186.*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    int files = 1;
    while (FindNextFileW(search, &found))
        ++files;
    FindClose(search);
    EXPECT_EQ(files, 2);
}

} // namespace

} // namespace desc_cache_test
