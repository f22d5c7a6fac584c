// The GIMP plug-in's side of the exchange: its TGA files against the program's
// own codec, the files it refuses, and how it finds the programs and the
// exchange folder.
#include "Exchange.h"
#include "TestSupport.h"
#include "app/Folders.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void WriteFile(const std::string& szPath, const Bytes& bytes) {
    std::ofstream(szPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteScript(const std::string& szPath, const std::string& szBody, bool bExecutable = true) {
    std::ofstream(szPath) << "#!/bin/sh\n" << szBody << "\n";
    ::chmod(szPath.c_str(), bExecutable ? 0755 : 0644);
}

// A 3 x 2 TGA whose pixel (x, y), counted from the top left, is (10x+y, 20+y, 30+x)
// in red, green, blue, stored in the order the descriptor byte says.
Bytes SmallTga(int iDepth, unsigned char uDescriptor) {
    const int w = 3, h = 2, nBytes = iDepth / 8;
    // Each pixel takes 3 bytes at 24 bits and 4 at 32 bits; only the 4-byte form adds a fourth
    // byte.
    Bytes file(18, 0);
    // Offset 2 is the TGA image type, and 2 means uncompressed true colour. Offsets 12 and 14 are
    // the low bytes of width and height, 16 is the bit depth and 17 is the descriptor.
    file[2] = 2;
    file[12] = w;
    file[14] = h;
    file[16] = static_cast<unsigned char>(iDepth);
    file[17] = uDescriptor;
    // Descriptor bit 0x20 puts the origin at the top and 0x10 stores each row right to left. The
    // two loops below walk file order and map it back to image coordinates.
    const bool bTopDown = (uDescriptor & 0x20) != 0, bRightToLeft = (uDescriptor & 0x10) != 0;
    for (int row = 0; row < h; ++row) {
        // For a bottom-up file with h = 2, the first stored row is y = 1.
        const int y = bTopDown ? row : h - 1 - row;
        for (int col = 0; col < w; ++col) {
            const int x = bRightToLeft ? w - 1 - col : col;
            // TGA stores blue, green, red, so blue goes first. For example pixel (2, 1) is written
            // as 32, 21, 21.
            file.insert(file.end(),
                        {static_cast<unsigned char>(30 + x), static_cast<unsigned char>(20 + y),
                         static_cast<unsigned char>(10 * x + y)});
            // The 32-bit cases get a fully opaque alpha byte that the reader must skip.
            if (nBytes == 4) file.push_back(255);
        }
    }
    return file;
}

TEST(GimpExchange, ReadsEveryPixelOrder) {
    struct {
        int iDepth;
        unsigned char uDescriptor;
    } const cases[] = {{24, 0x00}, {24, 0x20}, {32, 0x08}, {32, 0x28}, {24, 0x30}, {24, 0x10}};
    CTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iDepth << " bits, descriptor " << int(c.uDescriptor));
        // The same file name is rewritten for each case, so the reader is closed at the end of
        // each pass before the next write.
        WriteFile(dir.File("t.tga"), SmallTga(c.iDepth, c.uDescriptor));
        ZxTgaReader tga;
        GError* error = nullptr;
        ASSERT_TRUE(zx_tga_open(&tga, dir.File("t.tga").c_str(), &error));
        EXPECT_EQ(tga.width, 3);
        EXPECT_EQ(tga.height, 2);
        for (int y = 0; y < 2; ++y) {
            unsigned char rgb[9];
            // Whatever the storage order, the reader must hand back image row y, top first, as
            // red, green, blue.
            ASSERT_TRUE(zx_tga_read_row(&tga, y, rgb, &error));
            for (int x = 0; x < 3; ++x) {
                // With x = 2 and y = 1 the expected red is 21, green 21 and blue 32.
                EXPECT_EQ(rgb[3 * x], 10 * x + y) << x << "," << y;
                EXPECT_EQ(rgb[3 * x + 1], 20 + y) << x << "," << y;
                EXPECT_EQ(rgb[3 * x + 2], 30 + x) << x << "," << y;
            }
        }
        zx_tga_close(&tga);
    }
}

// The module writes OLD.TGA and reads NEW.TGA; the program reads and writes them
// with its own codec. Both directions must give the same pixels.
TEST(GimpExchange, AgreesWithTheProgramsCodec) {
    CTempDir dir;
    const int w = 5, h = 3;
    // With w = 5 and h = 3 the largest value is 40*4 + 7*2 + 2 = 176, so no channel wraps past
    // 255.
    auto colour = [](int x, int y, int c) {
        return static_cast<unsigned char>(40 * x + 7 * y + c);
    };

    // Module to program: header, then top-down rows of BGR.
    {
        std::FILE* file = std::fopen(dir.File("OLD.TGA").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(zx_tga_write_header(file, w, h));
        for (int y = 0; y < h; ++y) {
            unsigned char row[3 * w];
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c] = colour(x, y, c);
            // The row is built as red, green, blue and is swapped in place to the blue-first order
            // the file needs.
            zx_swap_red_blue(row, w);
            // sizeof row is 15, the 3 * w bytes of one row.
            std::fwrite(row, 1, sizeof row, file);
        }
        std::fclose(file);
        CDADC old(dir.File("OLD.TGA").c_str());
        ASSERT_TRUE(old.IsValid());
        ASSERT_EQ(old.Size().cx, w);
        ASSERT_EQ(old.Size().cy, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) // the surface holds blue, green, red
                    EXPECT_EQ(old.Row(y)[3 * x + 2 - c], colour(x, y, c)) << x << "," << y;
    }
    // Program to module.
    {
        CDADC result(w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    result.Row(y)[3 * x + 2 - c] = colour(x, y, c);
        ASSERT_TRUE(result.SaveAsUncompressedTGA(dir.File("NEW.TGA").c_str()));
        ZxTgaReader tga;
        GError* error = nullptr;
        ASSERT_TRUE(zx_tga_open(&tga, dir.File("NEW.TGA").c_str(), &error));
        for (int y = 0; y < h; ++y) {
            unsigned char rgb[3 * w];
            ASSERT_TRUE(zx_tga_read_row(&tga, y, rgb, &error));
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(rgb[3 * x + c], colour(x, y, c)) << x << "," << y;
        }
        zx_tga_close(&tga);
    }
}

TEST(GimpExchange, RefusesWhatIsNotAWholeResult) {
    // Each variant breaks one rule of an otherwise good file. cut drops the last pixel byte, rle
    // sets type 10 (run-length), grey sets type 3, sixteen sets a 16-bit depth and empty sets
    // width 0.
    Bytes cut = SmallTga(24, 0x20);
    cut.resize(cut.size() - 1);
    Bytes rle = SmallTga(24, 0x20);
    rle[2] = 10;
    Bytes grey = SmallTga(24, 0x20);
    grey[2] = 3;
    Bytes sixteen = SmallTga(24, 0x20);
    sixteen[16] = 16;
    Bytes empty = SmallTga(24, 0x20);
    empty[12] = 0;
    // A PNG signature with its IHDR chunk start: a real picture, but not a TGA.
    const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H',
                       'D',  'R', 0,   0,   0,    1,    0,    0,    0, 1, 8, 2,  0,   0};
    struct {
        const char* pszWhat;
        Bytes bytes;
    } const cases[] = {{"cut short", cut},           {"run-length", rle},  {"grey", grey},
                       {"16-bit", sixteen},          {"no pixels", empty}, {"a PNG", png},
                       {"header only", Bytes(10, 0)}};
    CTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        WriteFile(dir.File("bad.tga"), c.bytes);
        ZxTgaReader tga;
        GError* error = nullptr;
        EXPECT_FALSE(zx_tga_open(&tga, dir.File("bad.tga").c_str(), &error));
        ASSERT_NE(error, nullptr);
        // The message has to name the file, so the user can see which exchange file was refused.
        EXPECT_NE(std::strstr(error->message, "bad.tga"), nullptr) << error->message;
        g_error_free(error);
        // After a refusal no file is left open, which is why these cases never call zx_tga_close.
        EXPECT_EQ(tga.file, nullptr);
    }
    ZxTgaReader tga;
    GError* error = nullptr;
    // A file that does not exist fails the same way. g_clear_error releases whatever error was
    // set.
    EXPECT_FALSE(zx_tga_open(&tga, dir.File("missing.tga").c_str(), &error));
    g_clear_error(&error);
}

// Without the program's answer the module must land on the folder the program
// itself uses, whatever the environment says.
TEST(GimpExchange, DefaultFolderIsTheProgramsTempFolder) {
    // The cases try a set ZARFEX_HOME, an empty one, an absolute and a relative XDG_DATA_HOME, and
    // neither. The expected value is always computed by the program's own DefaultUserFolder under
    // the same environment.
    struct {
        const char *pszZarfexHome, *pszXdgDataHome, *pszHome;
    } const cases[] = {
        {"/z/home", "/x/data", "/h"}, {nullptr, "/x/data", "/h"}, {nullptr, "relative/data", "/h"},
        {nullptr, nullptr, "/h"},     {"", "/x/data", "/h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.pszZarfexHome ? c.pszZarfexHome : "(unset)") << " "
                                        << (c.pszXdgDataHome ? c.pszXdgDataHome : "(unset)"));
        CScopedEnv home("HOME", c.pszHome);
        CScopedEnv zarfexHome("ZARFEX_HOME", c.pszZarfexHome);
        CScopedEnv xdg("XDG_DATA_HOME", c.pszXdgDataHome);
        // The variables are set before both calls, so the module and DefaultUserFolder see the
        // same environment.
        gchar* pszFolder = zx_default_exchange_folder();
        EXPECT_EQ(std::string(pszFolder), DefaultUserFolder() + "/Temp");
        g_free(pszFolder);
    }
}

TEST(GimpExchange, FindsProgramsInOrder) {
    CTempDir dir;
    // env, file and path each hold a runnable zarfex-cli. plain holds one without the run bit.
    // self holds only the zarfex-gimp.path file written below.
    for (const char* pszSub : {"env", "file", "path", "self", "plain"})
        std::filesystem::create_directory(dir.File(pszSub));
    for (const char* pszSub : {"env", "file", "path"})
        WriteScript(dir.File(pszSub) + "/zarfex-cli", "exit 0");
    WriteScript(dir.File("plain") + "/zarfex-cli", "exit 0", false);
    // The path file beside the self folder names the file folder as where the programs are.
    std::ofstream(dir.File("self/zarfex-gimp.path")) << dir.File("file") << "\n";
    // The path folder comes first on PATH, ahead of the system folders.
    CScopedEnv path("PATH", dir.File("path") + ":/usr/bin:/bin");

    // On failure the result carries the list of places looked in, so a mismatch shows where the
    // search went.
    auto find = [&](const char* pszEnvDir, const std::string& szSelf) {
        CScopedEnv env("ZARFEX_BIN_DIR", pszEnvDir);
        gchar* pszLookedIn = nullptr;
        gchar* pszFound = zx_find_program("zarfex-cli", szSelf.c_str(), &pszLookedIn);
        std::string szFound = pszFound ? pszFound : "(none: " + std::string(pszLookedIn) + ")";
        g_free(pszFound);
        g_free(pszLookedIn);
        return szFound;
    };
    const std::string szEnv = dir.File("env"), szSelf = dir.File("self");
    // ZARFEX_BIN_DIR is tried before the path file.
    EXPECT_EQ(find(szEnv.c_str(), szSelf), szEnv + "/zarfex-cli");
    // Without the variable, the path file beside self beats PATH.
    EXPECT_EQ(find(nullptr, szSelf), dir.File("file") + "/zarfex-cli");
    // plain has no zarfex-gimp.path, so the search falls through to PATH.
    EXPECT_EQ(find(nullptr, dir.File("plain")), dir.File("path") + "/zarfex-cli");
    // A file without its run bit is not a program.
    const std::string szPlain = dir.File("plain");
    // The search moves on from the variable's folder to the path file.
    EXPECT_EQ(find(szPlain.c_str(), szSelf), dir.File("file") + "/zarfex-cli");

    // Nowhere: the message names every place looked in.
    std::filesystem::create_directory(dir.File("none"));
    // The path file, PATH and ZARFEX_BIN_DIR all point at plain, whose only zarfex-cli cannot run.
    std::ofstream(dir.File("none/zarfex-gimp.path")) << szPlain << "\n";
    CScopedEnv noPath("PATH", szPlain);
    CScopedEnv env("ZARFEX_BIN_DIR", szPlain);
    gchar* pszLookedIn = nullptr;
    // Nothing is found, yet pszLookedIn is still filled in for the message.
    EXPECT_EQ(zx_find_program("zarfex-cli", dir.File("none").c_str(), &pszLookedIn), nullptr);
    ASSERT_NE(pszLookedIn, nullptr);
    // Each place is labelled with the source that named it, in parentheses.
    EXPECT_NE(std::strstr(pszLookedIn, (szPlain + " (ZARFEX_BIN_DIR)").c_str()), nullptr)
        << pszLookedIn;
    EXPECT_NE(std::strstr(pszLookedIn, (szPlain + " (zarfex-gimp.path)").c_str()), nullptr)
        << pszLookedIn;
    EXPECT_NE(std::strstr(pszLookedIn, "PATH"), nullptr) << pszLookedIn;
    g_free(pszLookedIn);
}

TEST(GimpExchange, AsksTheProgramForTheFolderElseUsesItsRule) {
    CTempDir dir;
    // The home folder does not exist yet, so the fallback below has to create the whole path.
    CScopedEnv home("ZARFEX_HOME", dir.File("home"));
    std::filesystem::create_directory(dir.File("answer"));
    struct {
        const char* pszWhat;
        std::string szScript;
        std::string szExpected;
    } const cases[] = {
        {"answers", "echo " + dir.File("answer"), dir.File("answer")},
        {"fails", "echo " + dir.File("answer") + "; exit 2",
         dir.File("home") + "/.local/share/zarfex/Temp"},
        {"names no folder", "echo " + dir.File("nowhere"),
         dir.File("home") + "/.local/share/zarfex/Temp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        WriteScript(dir.File("cli"), c.szScript);
        GError* error = nullptr;
        gchar* pszFolder = zx_exchange_folder(dir.File("cli").c_str(), &error);
        ASSERT_NE(pszFolder, nullptr) << error->message;
        EXPECT_EQ(std::string(pszFolder), c.szExpected);
        // Whichever way it was chosen, the folder returned exists.
        EXPECT_TRUE(std::filesystem::is_directory(pszFolder));
        g_free(pszFolder);
    }
    struct stat st {};
    ASSERT_EQ(::stat((dir.File("home") + "/.local/share/zarfex/Temp").c_str(), &st), 0);
    // The fallback folder is made readable only by its owner.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder that cannot be made is an error, not a crash.
    CScopedEnv blocked("ZARFEX_HOME", dir.File("cli") + "/under-a-file");
    GError* error = nullptr;
    // With no program to ask, the folder comes from ZARFEX_HOME. Creating it fails, and the error
    // names the path that could not be made.
    EXPECT_EQ(zx_exchange_folder(nullptr, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::strstr(error->message, "under-a-file"), nullptr) << error->message;
    g_error_free(error);
}

} // namespace
