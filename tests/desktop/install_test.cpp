// `cmake --install` into a temporary DESTDIR, and the settings description it installs.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "tests/support/saver_process.h"

namespace {

namespace fs = std::filesystem;

fs::path gRoot;  // DESTDIR + the default prefix

class Installed : public testing::Environment {
public:
    void SetUp() override {
        // The process id in the name keeps test programs running at the same time out of each
        // other's tree, and the removal drops what an earlier process with the same id left.
        fs::path destdir = fs::temp_directory_path() / ("destdir-" + std::to_string(getpid()));
        fs::remove_all(destdir);
        pid_t pid = testsupport::Spawn(TV_CMAKE, {"--install", TV_BINARY_DIR}, {"DESTDIR=" + destdir.string()});
        // A failed install is a fatal failure here, so googletest runs none of the tests and gRoot
        // is never read while empty.
        ASSERT_EQ(testsupport::ExitStatusWithin(pid, 120000), 0);
        gRoot = destdir / "usr/local";
        destdir_ = destdir;
    }
    void TearDown() override { fs::remove_all(destdir_); }

private:
    fs::path destdir_;
};
// The registration happens during static initialization, ahead of RUN_ALL_TESTS. Googletest takes
// ownership of the object and deletes it, so nothing here may.
const auto* const kInstalled = testing::AddGlobalTestEnvironment(new Installed);

// A file that can't be opened reads as an empty string, so a missing file surfaces in the searches
// for expected text.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Install, EveryFileInItsPlace) {
    const fs::path hack = gRoot / "libexec/xscreensaver/tindervale";
    ASSERT_TRUE(fs::is_regular_file(hack));
    EXPECT_NE(fs::status(hack).permissions() & fs::perms::others_exec, fs::perms::none);
    EXPECT_EQ(fs::file_size(hack), fs::file_size(fs::path(TV_BINARY_DIR) / "Tindervale.scr"));
    // bin/ links to the hack relatively, so the tree works wherever DESTDIR puts it.
    const fs::path onPath = gRoot / "bin/tindervale";
    ASSERT_TRUE(fs::is_symlink(onPath));
    // read_symlink returns the stored target without resolving it, while equivalent follows the
    // link to the file itself. An absolute /usr/local target would lead out of DESTDIR.
    EXPECT_TRUE(fs::read_symlink(onPath).is_relative());
    EXPECT_TRUE(fs::equivalent(onPath, hack));

    EXPECT_TRUE(fs::is_regular_file(gRoot / "share/xscreensaver/config/tindervale.xml"));
    const std::string man = ReadText(gRoot / "share/man/man6/tindervale.6");
    EXPECT_NE(man.find(".TH TINDERVALE 6"), std::string::npos);
    EXPECT_EQ(man.find('@'), std::string::npos) << "unconfigured placeholder";

    const std::string entry = ReadText(gRoot / "share/applications/screensavers/tindervale.desktop");
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(entry.find("\nCategories=Screensaver;\n"), std::string::npos);
    // The entry names the hack by the path it has once DESTDIR is gone.
    EXPECT_NE(entry.find("\nExec=/usr/local/libexec/xscreensaver/tindervale -root\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nTryExec=/usr/local/libexec/xscreensaver/tindervale\n"), std::string::npos);
}

// ---------------------------------------------------------------------------- the XML
std::string Attribute(xmlNode* node, const char* name) {
    // xmlGetProp returns an allocated copy or null, so the text is copied before the free. An
    // absent attribute and an empty one both come back as "".
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// The loop walks siblings and the recursion walks children, so arguments come out in document
// order. Each word list added to out brings exactly three strings in values: those of list i sit
// at 3 * i to 3 * i + 2, for list 2 at 6, 7 and 8. An absent bound is stored as "" to keep that
// spacing.
void CollectArguments(xmlNode* node, std::vector<std::vector<std::string>>* out, std::vector<std::string>* values) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        for (const char* name : {"arg", "arg-set", "arg-unset"}) {
            std::string arg = Attribute(node, name);
            if (arg.empty()) continue;
            std::istringstream words(arg);
            std::vector<std::string> list;
            for (std::string w; words >> w;) list.push_back(w);
            out->push_back(list);
            // A slider's argument is tried at both ends and at its default.
            for (const char* v : {"low", "high", "default"}) values->push_back(Attribute(node, v));
        }
        CollectArguments(node->children, out, values);
    }
}

TEST(Install, SettingsDescriptionIsWellFormedAndNamesOnlyOptionsTheSaverTakes) {
    const std::string path = (gRoot / "share/xscreensaver/config/tindervale.xml").string();
    xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ASSERT_NE(doc, nullptr) << "not well-formed";
    xmlNode* root = xmlDocGetRootElement(doc);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "screensaver");
    EXPECT_EQ(Attribute(root, "name"), "tindervale");

    std::vector<std::vector<std::string>> arguments;
    std::vector<std::string> values;
    CollectArguments(root->children, &arguments, &values);
    // The lists hold their own strings, so the tree can go now; root dangles from here on.
    xmlFreeDoc(doc);
    ASSERT_GE(arguments.size(), 6u);  // target, music, volume, gamma, frame rate, clock

    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::vector<std::string>& words = arguments[i];
        const bool slider = std::find(words.begin(), words.end(), "%") != words.end();
        for (size_t v = 0; v < (slider ? 3 : 1); ++v) {
            // Each round needs a fresh copy because replace overwrites the % word. The views in
            // args point into this copy, so it has to outlive the parse.
            std::vector<std::string> tried = words;
            std::replace(tried.begin(), tried.end(), std::string("%"), values[3 * i + v]);
            std::vector<std::string_view> args(tried.begin(), tried.end());
            HackOptions o = ParseHackOptions(args, "0x400001");
            EXPECT_TRUE(o.isHack) << tried[0];
            EXPECT_TRUE(o.error.empty()) << tried[0] << " " << values[3 * i + v] << ": " << o.error;
        }
    }
}

}  // namespace
