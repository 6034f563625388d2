/*
 * Tests SqliteRegistry, which answers Windows registry calls from an SQLite file. The fixture
 * gives each test a scratch folder without a database; Put and Get wrap opening, using and closing
 * a handle, while tests about handles, rights or sizes make the calls themselves. Later tests
 * prepare the file from outside, with raw SQL, damaged bytes, a changed file mode or a second
 * process, and then check both the error code and what is left on disk.
 */
#include "host/posix/SqliteRegistry.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fakes/DamagedStore.h"
#include "fakes/ScratchFolder.h"
#include "host/GameLocation.h"
#include "host/posix/IniProfile.h"
#include "host/posix/PosixFileSearch.h"

namespace {

using fakes::ScratchFolder;
using host::SqliteRegistry;
using Key = host::RegistryApi::Key;
using Bytes = std::vector<std::uint8_t>;

// The predefined root handles of the Windows API. They are used without being opened first, and no
// opened key may be given a number in their range.
constexpr Key kHkcr = 0x80000000;
constexpr Key kHkcu = 0x80000001;
constexpr Key kHklm = 0x80000002;
constexpr std::uint32_t kQuery = 1;
// Set value (2) and create subkey (4) together. The query bit 1 is left out, so a handle made with
// these rights cannot read values.
constexpr std::uint32_t kSetAndCreate = 6;
constexpr std::uint32_t kBinary = 3;

Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The numbers expected below are Windows error codes: 2 not found, 5 access denied, 6 invalid
// handle, 161 bad path name, 170 busy, 234 buffer too small, 1009 damaged registry database.
class SqliteRegistryTest : public ::testing::Test {
protected:
    // The database lies in a folder that does not exist yet.
    std::string DatabasePath() const { return folder.In("store/registry.db"); }

    // Creates the key or opens it if it exists, and leaves closing the handle to the caller. A
    // failure is recorded but does not stop the test.
    Key Create(SqliteRegistry& registry, Key root, const std::string& path,
               std::uint32_t* disposition = nullptr) {
        Key handle = 0;
        EXPECT_EQ(registry.RegCreateKeyExA(root, path, "", 0, kSetAndCreate, handle, disposition),
                  0)
            << path;
        return handle;
    }

    // Opens and closes a handle of its own, so values put one after another share no handle. For
    // empty `bytes`, data() may be null, and the size of 0 is what counts.
    void Put(SqliteRegistry& registry, Key root, const std::string& path, const std::string& name,
             std::uint32_t type, const Bytes& bytes) {
        const Key handle = Create(registry, root, path);
        EXPECT_EQ(registry.RegSetValueExA(handle, name, type, bytes.data(),
                                          static_cast<std::uint32_t>(bytes.size())),
                  0)
            << path << " " << name;
        EXPECT_EQ(registry.RegCloseKey(handle), 0);
    }

    // The value's bytes, or the error code of the first call that failed.
    struct Read {
        std::int32_t answer = 0;
        std::uint32_t type = 0;
        Bytes bytes;
    };
    Read Get(SqliteRegistry& registry, Key root, const std::string& path, const std::string& name) {
        Read read;
        Key handle = 0;
        read.answer = registry.RegOpenKeyExA(root, path, 0, kQuery, handle);
        if (read.answer != 0) {
            return read;
        }
        std::uint32_t size = 0;
        // The first query passes no buffer and only learns the type and size; the second fetches
        // the bytes into a buffer of just that size. An empty value gives size 0 and comes back as
        // empty bytes with answer 0.
        read.answer = registry.RegQueryValueExA(handle, name, &read.type, nullptr, &size);
        if (read.answer == 0) {
            read.bytes.resize(size);
            read.answer =
                registry.RegQueryValueExA(handle, name, &read.type, read.bytes.data(), &size);
        }
        registry.RegCloseKey(handle);
        return read;
    }

    // Must stay above `registry`, whose initializer calls DatabasePath() and so reads this member.
    ScratchFolder folder;
    SqliteRegistry registry{DatabasePath()};
    host::IniProfile profile;
    host::PosixFileSearch search;
    host::SettingsStore settings{registry, profile, search};
};

TEST_F(SqliteRegistryTest, ReadsNeverCreateTheFileAndFindNothing) {
    Key handle = 0;
    EXPECT_EQ(registry.RegOpenKeyExA(kHkcu, "Software\\GRVX3", 0, kQuery, handle), 2);
    std::uint32_t size = 0;
    std::uint8_t byte = 0;
    // A root can be queried without opening it. The missing value answers 2 and not 234, although
    // the buffer size is 0.
    EXPECT_EQ(registry.RegQueryValueExA(kHklm, "InstallPath", nullptr, &byte, &size), 2);
    ASSERT_EQ(registry.RegOpenKeyExA(kHkcu, "", 0, kQuery, handle), 0);  // the root itself
    EXPECT_EQ(registry.RegQueryValueExA(handle, "", nullptr, nullptr, &size), 2);
    EXPECT_EQ(registry.RegCloseKey(handle), 0);

    // Not even the "store" folder was made.
    EXPECT_EQ(ScratchFolder::Names(folder.Path()), std::vector<std::string>{});
}

TEST_F(SqliteRegistryTest, TheFirstWriteCreatesAPrivateFileInAPrivateFolder) {
    Put(registry, kHkcu, "Software\\GRVX3", "v", 1, {'x', 0});

    EXPECT_EQ(ScratchFolder::Mode(folder.In("store")), 0700u);
    EXPECT_EQ(ScratchFolder::Mode(DatabasePath()), 0600u);
    // The exact list also shows that no journal or other side file stays behind once the write is
    // done.
    EXPECT_EQ(ScratchFolder::Names(folder.In("store")), std::vector<std::string>{"registry.db"});
}

TEST_F(SqliteRegistryTest, ThePathIsUsedAsItIsABackslashIncluded) {
    // A home folder may hold a "\" in a name; it is no separator on Linux.
    const std::string path = folder.In(R"(my\home/registry.db)");
    SqliteRegistry store(path);
    Put(store, kHkcu, "Software\\GRVX3", "v", 1, {'x', 0});

    // One folder with the backslash in its name. Had it been taken as a separator, a folder "my"
    // would be here instead.
    EXPECT_EQ(ScratchFolder::Names(folder.Path()), std::vector<std::string>{R"(my\home)"});
    EXPECT_EQ(ScratchFolder::Names(folder.In(R"(my\home)")),
              std::vector<std::string>{"registry.db"});
    EXPECT_EQ(Get(store, kHkcu, "Software\\GRVX3", "v").bytes, (Bytes{'x', 0}));
}

TEST_F(SqliteRegistryTest, ValuesOutliveTheObjectThatWroteThem) {
    Put(registry, kHklm, "Software\\Norvane\\GRVX3PC", "InstallPath", 1, BytesOf("D:\\G\0"));
    // The second object gets nothing but the path, so it can find the value only in the file.
    SqliteRegistry later(DatabasePath());
    const Read read = Get(later, kHklm, "Software\\Norvane\\GRVX3PC", "InstallPath");
    EXPECT_EQ(read.answer, 0);
    EXPECT_EQ(read.bytes, BytesOf("D:\\G\0"));
}

TEST_F(SqliteRegistryTest, KeyPathsAndValueNamesIgnoreLetterCase) {
    std::uint32_t disposition = 0;
    const Key first = Create(registry, kHklm, "Software\\Norvane\\GRVX3PC", &disposition);
    EXPECT_EQ(disposition, SqliteRegistry::kCreatedNewKey);
    // The temporary made by BytesOf lives until the end of the whole expression, so its pointer is
    // still valid during the call.
    ASSERT_EQ(registry.RegSetValueExA(first, "InstallPath", 1, BytesOf("a").data(), 1), 0);
    registry.RegCloseKey(first);

    const Key again = Create(registry, kHklm, "SOFTWARE\\norvane\\grvx3pc", &disposition);
    EXPECT_EQ(disposition, SqliteRegistry::kOpenedExistingKey);
    // Replaces the value written as "InstallPath" instead of adding a second one, which is why
    // both spellings below read "b".
    ASSERT_EQ(registry.RegSetValueExA(again, "INSTALLPATH", 1, BytesOf("b").data(), 1), 0);
    registry.RegCloseKey(again);

    EXPECT_EQ(Get(registry, kHklm, "software\\NORVANE\\Grvx3pc", "installpath").bytes,
              BytesOf("b"));
    EXPECT_EQ(Get(registry, kHklm, "Software\\Norvane\\GRVX3PC", "InstallPath").bytes,
              BytesOf("b"));
}

TEST_F(SqliteRegistryTest, EachRootKeyHasKeysOfItsOwn) {
    Put(registry, kHkcu, "Software\\A", "v", 1, BytesOf("user"));
    Put(registry, kHklm, "Software\\A", "v", 1, BytesOf("machine"));
    EXPECT_EQ(Get(registry, kHkcu, "Software\\A", "v").bytes, BytesOf("user"));
    EXPECT_EQ(Get(registry, kHklm, "Software\\A", "v").bytes, BytesOf("machine"));
    // The key was never made under this root, so the open inside Get already fails with 2.
    EXPECT_EQ(Get(registry, kHkcr, "Software\\A", "v").answer, 2);
}

TEST_F(SqliteRegistryTest, ValuesKeepTheirTypeAndExactBytes) {
    struct Case {
        std::string name;
        std::uint32_t type;
        Bytes bytes;
    };
    // Each row guards against one kind of conversion: the explicit length 8 keeps the NUL in the
    // text, "abc" must not gain one, the binary row holds NULs and a line end, and the odd type
    // number must come back as given. The name with the byte E9 is not valid UTF-8, so names have
    // to be kept as bytes too.
    const Case cases[] = {
        {"", 1, BytesOf(std::string("default\0", 8))},  // the key's default value
        {"text without NUL", 1, BytesOf("abc")},
        {"binary", kBinary, {0x00, 0xFF, 0x00, 0x80, 0x0D, 0x0A}},
        {"empty", kBinary, {}},
        {"dword", 4, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"odd type", 0x12345, {7}},
        {"h\xE9llo", 1, BytesOf(std::string("\xFF\xFE\0", 3))},
    };
    // All values are written before the first is read, so a value that overwrote another under the
    // same key would show up.
    for (const Case& c : cases) {
        Put(registry, kHkcu, "Software\\Bytes", c.name, c.type, c.bytes);
    }
    for (const Case& c : cases) {
        const Read read = Get(registry, kHkcu, "Software\\Bytes", c.name);
        EXPECT_EQ(read.answer, 0) << c.name;
        EXPECT_EQ(read.type, c.type) << c.name;
        EXPECT_EQ(read.bytes, c.bytes) << c.name;
    }
}

TEST_F(SqliteRegistryTest, AQueryTellsTheNeededSizeWhenTheBufferIsTooSmall) {
    Put(registry, kHkcu, "Software\\A", "v", 1, BytesOf("12345"));
    Key handle = 0;
    ASSERT_EQ(registry.RegOpenKeyExA(kHkcu, "Software\\A", 0, kQuery, handle), 0);
    std::uint8_t buffer[8] = {};
    struct Case {
        bool withBuffer;
        std::uint32_t size;
        std::int32_t answer;
    };
    // The value has 5 bytes. Without a buffer the call succeeds and only reports the size; buffers
    // of 0 and 4 answer 234; 5 fits exactly and 8 has room to spare.
    const Case cases[] = {
        {false, 0, 0}, {true, 0, 234}, {true, 4, 234}, {true, 5, 0}, {true, 8, 0}};
    for (const Case& c : cases) {
        // The size goes in as the room in the buffer and comes out as the value's length, so each
        // case needs a fresh copy.
        std::uint32_t size = c.size;
        std::uint32_t type = 0;
        EXPECT_EQ(
            registry.RegQueryValueExA(handle, "v", &type, c.withBuffer ? buffer : nullptr, &size),
            c.answer)
            << c.size;
        // The needed size and the type are reported even when the answer is 234, so a caller can
        // enlarge its buffer and ask again.
        EXPECT_EQ(size, 5u) << c.size;
        EXPECT_EQ(type, 1u) << c.size;
    }
    EXPECT_EQ(Bytes(buffer, buffer + 5), BytesOf("12345"));
    registry.RegCloseKey(handle);
}

TEST_F(SqliteRegistryTest, KeysRefuseWhatTheirAccessRightsDoNotAllow) {
    Put(registry, kHkcu, "Software\\A", "v", 1, BytesOf("x"));
    Key reader = 0;
    Key writer = 0;
    ASSERT_EQ(registry.RegOpenKeyExA(kHkcu, "Software\\A", 0, kQuery, reader), 0);
    // The key exists already, so this only opens it, with rights to write but not to read.
    ASSERT_EQ(registry.RegCreateKeyExA(kHkcu, "Software\\A", "", 0, kSetAndCreate, writer, nullptr),
              0);
    const std::uint8_t byte = 'y';
    std::uint32_t size = 1;
    std::uint8_t out = 0;

    EXPECT_EQ(registry.RegSetValueExA(reader, "v", 1, &byte, 1), 5);
    EXPECT_EQ(registry.RegQueryValueExA(writer, "v", nullptr, &out, &size), 5);
    Key below = 0;
    // Making a subkey is checked against the rights of the parent handle, not against those asked
    // for the new key.
    EXPECT_EQ(registry.RegCreateKeyExA(reader, "Below", "", 0, kSetAndCreate, below, nullptr), 5);
    EXPECT_EQ(registry.RegQueryValueExA(reader, "v", nullptr, &out, &size), 0);
    // Still the first value, so the refused write of 'y' changed nothing.
    EXPECT_EQ(out, 'x');

    registry.RegCloseKey(reader);
    registry.RegCloseKey(writer);
}

TEST_F(SqliteRegistryTest, OpenedKeysGetHandlesOfTheirOwnThatCloseOnce) {
    Put(registry, kHkcu, "Software\\A", "v", 1, BytesOf("x"));
    Key first = 0;
    Key second = 0;
    ASSERT_EQ(registry.RegOpenKeyExA(kHkcu, "Software\\A", 0, kQuery, first), 0);
    ASSERT_EQ(registry.RegOpenKeyExA(kHkcu, "Software", 0, kQuery, second), 0);
    EXPECT_NE(first, second);
    for (const Key handle : {first, second}) {
        EXPECT_NE(handle, 0u);
        // A handle within 0x80000000 to 0x80000006 could be mistaken for a predefined root, and 0
        // is the value callers start from.
        EXPECT_TRUE(handle < 0x80000000u || handle > 0x80000006u) << handle;
    }
    // A handle opens keys below its own key.
    Key below = 0;
    ASSERT_EQ(registry.RegOpenKeyExA(second, "a", 0, kQuery, below), 0);
    std::uint8_t out = 0;
    std::uint32_t size = 1;
    EXPECT_EQ(registry.RegQueryValueExA(below, "V", nullptr, &out, &size), 0);
    EXPECT_EQ(out, 'x');

    EXPECT_EQ(registry.RegCloseKey(first), 0);
    // A closed handle is forgotten at once: closing it again or reading through it answers 6,
    // while `second` stays usable until its own close.
    EXPECT_EQ(registry.RegCloseKey(first), 6);
    EXPECT_EQ(registry.RegQueryValueExA(first, "v", nullptr, &out, &size), 6);
    registry.RegCloseKey(second);
    registry.RegCloseKey(below);
}

TEST_F(SqliteRegistryTest, UnknownHandlesAnswer6) {
    // None of these was handed out by an open or is one of the three roots used here; two of them
    // lie close to those roots.
    const Key unknown[] = {0, 1, 0x80000004, 0x80000007, 0x12345};
    for (const Key key : unknown) {
        Key handle = 0;
        std::uint32_t size = 0;
        const std::uint8_t byte = 0;
        EXPECT_EQ(registry.RegOpenKeyExA(key, "Software", 0, kQuery, handle), 6) << key;
        EXPECT_EQ(registry.RegCreateKeyExA(key, "Software", "", 0, 6, handle, nullptr), 6) << key;
        EXPECT_EQ(registry.RegQueryValueExA(key, "v", nullptr, nullptr, &size), 6) << key;
        EXPECT_EQ(registry.RegSetValueExA(key, "v", 1, &byte, 1), 6) << key;
        EXPECT_EQ(registry.RegCloseKey(key), 6) << key;
    }
    // The handle is checked before anything is written, so even the refused creates and sets made
    // no database.
    EXPECT_EQ(ScratchFolder::Names(folder.Path()), std::vector<std::string>{});
}

TEST_F(SqliteRegistryTest, APathWithAnEmptyComponentIsABadPathName) {
    // A leading, a doubled and a trailing separator, and a separator alone. There is no database
    // yet, so an open that looked the key up before checking the path would answer 2 instead of
    // 161.
    for (const std::string path : {"\\Software", "Software\\\\A", "Software\\", "\\"}) {
        Key handle = 0;
        EXPECT_EQ(registry.RegOpenKeyExA(kHkcu, path, 0, kQuery, handle), 161) << path;
        EXPECT_EQ(registry.RegCreateKeyExA(kHkcu, path, "", 0, 6, handle, nullptr), 161) << path;
    }
    EXPECT_EQ(ScratchFolder::Names(folder.Path()), std::vector<std::string>{});
}

TEST_F(SqliteRegistryTest, AnEmptyPathIsTheRootKeyItself) {
    const Key handle = Create(registry, kHkcu, "");
    const std::uint8_t byte = 'r';
    ASSERT_EQ(registry.RegSetValueExA(handle, "AtRoot", 1, &byte, 1), 0);
    registry.RegCloseKey(handle);
    std::uint8_t out = 0;
    std::uint32_t size = 1;
    // The value set through the opened handle is found through the predefined root, so both name
    // the same key.
    EXPECT_EQ(registry.RegQueryValueExA(kHkcu, "atroot", nullptr, &out, &size), 0);
    EXPECT_EQ(out, 'r');
}

TEST_F(SqliteRegistryTest, ADamagedOrForeignFileAnswers1009AndIsLeftAsItWas) {
    // A sound store holding the game folder among values that fill several pages.
    ASSERT_EQ(host::SaveInstallPath(settings, "D:\\Games\\GRVX3"), 0);
    // Forty values of 1000 bytes spread over eight keys, K0 to K7 with five each. That is 40000
    // bytes of data, more than the 8 * 4096 = 32768 asked for below, so damage can fall on pages
    // well behind the first.
    for (int i = 0; i < 40; ++i) {
        Put(registry, kHkcu, "Software\\Fill\\K" + std::to_string(i % 8), "v" + std::to_string(i),
            1, Bytes(1000, static_cast<std::uint8_t>('a' + i % 26)));
    }
    ASSERT_EQ(host::ReadInstallPath(settings), "D:\\Games\\GRVX3");
    const std::string sound = ScratchFolder::Read(DatabasePath());
    ASSERT_GE(sound.size(), 8 * 4096u);

    std::vector<std::pair<std::string, std::string>> cases = fakes::DamagedCopies(sound);
    cases.emplace_back("an INI file", "[Game]\nPath=this is an INI file, not a database\n" +
                                          std::string(600, 'x'));
    // The 16 bytes every SQLite file starts with, then 4080 bytes of filler, 4096 in all. The
    // start looks right, so the file must be turned down for what follows it.
    cases.emplace_back("a header and garbage",
                       std::string("SQLite format 3\0", 16) + std::string(4080, '\xAB'));
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        // A fresh folder for each case, so the list of names at the end shows just what this case
        // left there.
        ScratchFolder scratch;
        const std::string path = scratch.In("registry.db");
        ScratchFolder::Put(path, content);
        SqliteRegistry damaged(path);
        Key handle = 0;
        std::uint32_t size = 0;
        const std::uint8_t byte = 1;

        // Each entry point is tried on its own, since reads and writes alike must notice the
        // damage. The two value calls use the root directly because no handle could be opened.
        EXPECT_EQ(damaged.RegOpenKeyExA(kHkcu, "Software", 0, kQuery, handle), 1009);
        EXPECT_EQ(damaged.RegQueryValueExA(kHkcu, "v", nullptr, nullptr, &size), 1009);
        EXPECT_EQ(damaged.RegCreateKeyExA(kHkcu, "Software", "", 0, 6, handle, nullptr), 1009);
        EXPECT_EQ(damaged.RegSetValueExA(kHkcu, "v", 1, &byte, 1), 1009);
        // The game folder then reads as never stored.
        host::SettingsStore store(damaged, profile, search);
        EXPECT_EQ(host::ReadInstallPath(store), "");

        // Compared as a plain condition, so a mismatch does not print the whole binary file.
        EXPECT_TRUE(ScratchFolder::Read(path) == content);
        EXPECT_EQ(ScratchFolder::Names(scratch.Path()), std::vector<std::string>{"registry.db"});
    }
}

// Runs `sql` on the SQLite database at `path`, as another program would.
void RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// The application id in a database file's header (bytes 68 to 71, big-endian).
std::string ApplicationIdOf(const std::string& path) {
    // A file shorter than 68 bytes makes substr throw, so call this only once a database has been
    // written. The mark "GRV3" is the number 0x47525633.
    return ScratchFolder::Read(path).substr(68, 4);
}

TEST_F(SqliteRegistryTest, AFileIsTakenAsTheStoreOnlyWhenItIsThisToolsOwnOrEmpty) {
    const std::uint8_t byte = 1;
    const struct {
        const char* name;
        std::string sql;  // what lies at the path beforehand; empty for an empty file
        std::int32_t answer;
    } cases[] = {
        {"another program's tables",
         "CREATE TABLE songs (title TEXT); INSERT INTO songs VALUES (1)",
         SqliteRegistry::kErrorForeignStore},
        {"our tables beside another program's",
         "CREATE TABLE reg_keys (id); CREATE TABLE reg_values (key); CREATE TABLE songs (title)",
         SqliteRegistry::kErrorForeignStore},
        {"another program's application id", "PRAGMA application_id = 1234",
         SqliteRegistry::kErrorForeignStore},
        {"an empty file", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const std::string path = scratch.In("settings.db");
        ScratchFolder::Put(path, "");
        if (!c.sql.empty()) {
            RunSql(path, c.sql);
        }
        // Read after the SQL has run, so it holds what the other program left and the store must
        // not touch.
        const std::string before = ScratchFolder::Read(path);
        SqliteRegistry store(path);
        Key handle = 0;
        EXPECT_EQ(store.RegCreateKeyExA(kHkcu, "Software", "", 0, kSetAndCreate, handle, nullptr),
                  c.answer);
        if (c.answer != 0) {
            // The create came first, so these answers also show that a refused store stays refused
            // for later calls on the same object.
            EXPECT_EQ(store.RegOpenKeyExA(kHkcu, "Software", 0, kQuery, handle), c.answer);
            EXPECT_EQ(store.RegSetValueExA(kHkcu, "v", 1, &byte, 1), c.answer);
            EXPECT_TRUE(ScratchFolder::Read(path) == before) << "another program's file is kept";
            continue;
        }
        EXPECT_EQ(store.RegSetValueExA(handle, "v", 1, &byte, 1), 0);
        EXPECT_EQ(store.RegCloseKey(handle), 0);
        EXPECT_EQ(Get(store, kHkcu, "Software", "v").bytes, Bytes{1});
        // Taking over the empty file also wrote the mark into its header.
        EXPECT_EQ(ApplicationIdOf(path), "GRV3");
    }
}

TEST_F(SqliteRegistryTest, AStoreWrittenBeforeItCarriedItsMarkIsStillOursAndGetsTheMark) {
    Put(registry, kHkcu, "Software\\Old", "v", kBinary, Bytes{7});
    ASSERT_EQ(ApplicationIdOf(DatabasePath()), "GRV3");
    // Puts both header numbers back to 0 while the tables and values stay, which gives a store
    // without its mark.
    RunSql(DatabasePath(), "PRAGMA application_id = 0; PRAGMA user_version = 0");
    ASSERT_EQ(ApplicationIdOf(DatabasePath()), std::string(4, '\0'));

    SqliteRegistry older(DatabasePath());
    // The value is readable while the mark is still missing; the write that follows is what the
    // test relies on to put it back.
    EXPECT_EQ(Get(older, kHkcu, "Software\\Old", "v").bytes, Bytes{7});
    Put(older, kHkcu, "Software\\New", "v", kBinary, Bytes{8});
    EXPECT_EQ(ApplicationIdOf(DatabasePath()), "GRV3");
    EXPECT_EQ(Get(older, kHkcu, "Software\\Old", "v").bytes, Bytes{7});
}

// Runs `check` in a child process whose user cannot write the file, even when the tests run as
// root (who may write any file whatever its mode), and answers its exit code. `folders` are the
// test's own folders above the file, which that user must be able to pass through.
int RunWithoutWriteRights(const std::vector<std::string>& folders, const std::string& file,
                          const std::function<int()>& check) {
    ::chmod(file.c_str(), 0444);
    // The child gives up its rights for good, which the test process must not do. It shares no
    // memory with the parent afterwards, so the result can come back only as an exit code.
    const pid_t child = ::fork();
    // The child leaves through _exit on each path, so it runs neither the destructors of the
    // test's objects nor the rest of the test program.
    if (child == 0) {
        if (::geteuid() == 0) {
            // Only root changes to another user, and that user could not pass through folders of
            // mode 0700. Without root the child keeps its user and the folders need no change.
            for (const std::string& folder : folders) {
                ::chmod(folder.c_str(), 0755);
            }
            // The group has to go first: once the user is no longer root, setgid would be refused.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(100);
            }
        }
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // 100 means the rights could not be dropped and 101 that the child did not end normally. Both
    // lie above 31, the highest sum of the flags used by the check below.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST_F(SqliteRegistryTest, AFileThatCannotBeWrittenIsReadButRefusesWritesWith5) {
    Put(registry, kHkcu, "Software\\A", "v", 1, BytesOf("x"));
    const std::string before = ScratchFolder::Read(DatabasePath());
    const std::string path = DatabasePath();

    const int failures =
        RunWithoutWriteRights({folder.Path(), folder.In("store")}, path, [&path]() {
            SqliteRegistry readOnly(path);
            // Each step has a bit of its own, so the exit code tells which ones failed: 24, for
            // instance, is 8 + 16, both refusals missing.
            int failed = 0;
            Key handle = 0;
            std::uint8_t out = 0;
            std::uint32_t size = 1;
            // Reading and opening existing keys work; every change is refused.
            failed |= readOnly.RegOpenKeyExA(kHkcu, "Software\\A", 0, kQuery, handle) != 0 ? 1 : 0;
            // The conditional binds weaker than ||, so either a wrong answer or a wrong byte gives
            // 2.
            failed |=
                readOnly.RegQueryValueExA(handle, "v", nullptr, &out, &size) != 0 || out != 'x' ? 2
                                                                                                : 0;
            // Creating a key that exists changes nothing in the file, so it succeeds and gives the
            // handle for the write that must be refused next.
            failed |= readOnly.RegCreateKeyExA(kHkcu, "Software\\A", "", 0, 6, handle, nullptr) != 0
                          ? 4
                          : 0;
            failed |= readOnly.RegSetValueExA(handle, "v", 1, &out, 1) != 5 ? 8 : 0;
            failed |=
                readOnly.RegCreateKeyExA(kHkcu, "Software\\New", "", 0, 6, handle, nullptr) != 5
                    ? 16
                    : 0;
            return failed;
        });

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(ScratchFolder::Read(DatabasePath()), before);
}

TEST_F(SqliteRegistryTest, AStoreLockedByAnotherWriterAnswers170AfterTheTimeout) {
    Put(registry, kHkcu, "Software\\A", "v", 1, BytesOf("x"));
    sqlite3* other = nullptr;
    // Opened without the create flag, so the database must exist already; the Put above made it.
    ASSERT_EQ(sqlite3_open_v2(DatabasePath().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // Takes the lock at once instead of at the first write. It shuts out readers too, which is why
    // even opening a key answers 170 below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    // A short wait, so that the two calls that have to run out of time do not hold up the tests.
    SqliteRegistry waiting(DatabasePath(), 50);
    Key handle = 0;
    const std::uint8_t byte = 'y';
    EXPECT_EQ(waiting.RegOpenKeyExA(kHkcu, "Software\\A", 0, kQuery, handle), 170);
    EXPECT_EQ(waiting.RegSetValueExA(kHkcu, "v", 1, &byte, 1), 170);

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // The same object works once the lock is gone, so running out of time leaves nothing broken
    // behind.
    EXPECT_EQ(waiting.RegSetValueExA(kHkcu, "v", 1, &byte, 1), 0);
}

// Writes `count` values, reading each back at once, and reads the value of the same number that
// the other writer, running through the same keys at the same time, writes: that one is either
// not there yet or whole. Every fourth value goes to a new key, which both writers may be
// creating at once. Answers the number of values that did not come back (at most 255).
std::string RaceKey(int i) {
    // Integer division puts four numbers in one key: 0 to 3 go to K0, 4 to 7 to K1. The 1500
    // values of the test fill K0 to K374.
    return "Software\\Race\\K" + std::to_string(i / 4);
}
std::string RaceName(const std::string& writer, int i) {
    // The writer's name in front, as in "first-7", keeps the values of both writers apart within
    // the key they share.
    return writer + "-" + std::to_string(i);
}

// The value's answer and bytes, read through a fresh handle.
std::pair<std::int32_t, std::string> ReadRaceValue(SqliteRegistry& registry, int i,
                                                   const std::string& name) {
    Key handle = 0;
    std::int32_t answer = registry.RegOpenKeyExA(kHkcu, RaceKey(i), 0, kQuery, handle);
    // Large enough for the longest value, "second-1499-data" with 16 bytes, so 234 is not expected
    // here. If the open fails the 64 zeros stay in place, so the answer has to be looked at before
    // the bytes.
    std::string bytes(64, '\0');
    if (answer == 0) {
        std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
        answer = registry.RegQueryValueExA(handle, name, nullptr,
                                           reinterpret_cast<std::uint8_t*>(bytes.data()), &size);
        // Cuts the buffer to the length reported by the query, or empties it when the query
        // failed.
        bytes.resize(answer == 0 ? size : 0);
        registry.RegCloseKey(handle);
    }
    return {answer, bytes};
}

int WriteAndRead(const std::string& path, const std::string& writer, const std::string& other,
                 int count) {
    // Each commit waits for the disk, which a busy machine can keep for longer than the store's
    // usual wait; running out of time answers 170 and is tested on its own, so the writers here
    // wait as long as it takes.
    SqliteRegistry registry(path, 120000);
    int lost = 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = RaceName(writer, i);
        const std::string data = name + "-data";
        Key handle = 0;
        std::int32_t answer =
            registry.RegCreateKeyExA(kHkcu, RaceKey(i), "", 0, 6, handle, nullptr);
        if (answer == 0) {
            answer = registry.RegSetValueExA(handle, name, 1,
                                             reinterpret_cast<const std::uint8_t*>(data.data()),
                                             static_cast<std::uint32_t>(data.size()));
            registry.RegCloseKey(handle);
        }
        // A failed create, a failed write and a wrong value read back count as one loss. The pair
        // compares the answer 0 and the bytes together.
        if (answer != 0 || ReadRaceValue(registry, i, name) != std::make_pair(0, data)) {
            ++lost;
        }
        const std::string otherName = RaceName(other, i);
        const auto [otherAnswer, otherBytes] = ReadRaceValue(registry, i, otherName);
        // Answer 2 is fine, as the other writer may not have got to this number yet. With answer 0
        // the bytes must be complete, and another code such as 170 or 1009 counts as a loss.
        if (otherAnswer != 2 && (otherAnswer != 0 || otherBytes != otherName + "-data")) {
            ++lost;
        }
    }
    // An exit status keeps only 8 bits, so 256 losses would read as 0, a success. One round can
    // add two losses, up to 3000 for 1500 rounds, so the cap is needed.
    return lost > 255 ? 255 : lost;
}

TEST_F(SqliteRegistryTest, TwoProcessesWritingAndReadingAtOnceLoseNothing) {
    constexpr int kCount = 1500;
    const std::string path = DatabasePath();
    const std::string writers[] = {"first", "second"};
    std::vector<pid_t> children;
    for (int w = 0; w < 2; ++w) {
        // Nothing has been written yet, so the children also race to create the folder, the file
        // and its tables. Each opens its own SqliteRegistry after the fork, because an SQLite
        // connection must not be carried into a child process.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::_exit(WriteAndRead(path, writers[w], writers[1 - w], kCount));
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The exit status means something only if the child ended by itself; one killed by a
        // signal stops the test here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "values lost or misread by one writer";
    }

    // Counts again after both writers have ended. Their own checks ran right after each write and
    // could not see a value that the other writer destroyed later.
    int found = 0;
    for (const std::string& writer : writers) {
        for (int i = 0; i < kCount; ++i) {
            const std::string name = RaceName(writer, i);
            const Read read = Get(registry, kHkcu, RaceKey(i), name);
            found += read.answer == 0 && read.bytes == BytesOf(name + "-data") ? 1 : 0;
        }
    }
    // Both writers' values together, 2 * 1500 = 3000.
    EXPECT_EQ(found, 2 * kCount);
}

}  // namespace
