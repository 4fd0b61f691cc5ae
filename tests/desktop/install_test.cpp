// `cmake --install` into a temporary DESTDIR, and the settings description it installs.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "settings/settings.h"
#include "tests/support/saver_process.h"

namespace {

namespace fs = std::filesystem;

// Set in Installed::SetUp, before the first test runs. The tests read it and do not write to the
// tree below it, so their order does not matter.
fs::path gRoot;  // DESTDIR + the default prefix

// Installs once for the whole test program, so the tests on the default prefix share one tree
// instead of each running cmake.
class Installed : public testing::Environment {
public:
    void SetUp() override {
        // The process id keeps two runs on one machine apart.
        fs::path destdir = fs::temp_directory_path() / ("destdir-" + std::to_string(getpid()));
        // Process ids get reused: a tree left under the same name could satisfy the checks with
        // old files.
        fs::remove_all(destdir);
        // cmake puts DESTDIR in front of each destination, so /usr/local/bin becomes
        // destdir/usr/local/bin and the machine's own /usr/local stays untouched.
        pid_t pid = testsupport::Spawn(TV_CMAKE, {"--install", TV_BINARY_DIR}, {"DESTDIR=" + destdir.string()});
        // A fatal failure in a global environment's SetUp makes googletest skip the tests, so none
        // of them runs with gRoot still empty.
        ASSERT_EQ(testsupport::ExitStatusWithin(pid, 120000), 0);
        gRoot = destdir / "usr/local";
        destdir_ = destdir;
    }
    void TearDown() override { fs::remove_all(destdir_); }

private:
    fs::path destdir_;
};
// The initializer runs before main, which is early enough for googletest to know the environment
// when the tests start. Googletest takes ownership and deletes the object, hence the bare new.
const auto* const kInstalled = testing::AddGlobalTestEnvironment(new Installed);

// A file that cannot be opened reads as an empty string, without an error. A check that some text
// is absent would pass on it, so each caller also looks for text that must be there.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Install, EveryFileInItsPlace) {
    const fs::path hack = gRoot / "libexec/xscreensaver/tindervale";
    ASSERT_TRUE(fs::is_regular_file(hack));
    // The mask leaves the single execute bit for others, since the hack is started by users who do
    // not own the file.
    EXPECT_NE(fs::status(hack).permissions() & fs::perms::others_exec, fs::perms::none);
    // Equal sizes show that a plain install copies the built program under its new name without
    // stripping it; the contents are not compared.
    EXPECT_EQ(fs::file_size(hack), fs::file_size(fs::path(TV_BINARY_DIR) / "Tindervale.scr"));
    // bin/ links to the hack relatively, so the tree works wherever DESTDIR puts it.
    const fs::path onPath = gRoot / "bin/tindervale";
    // is_symlink looks at the link itself, while equivalent below follows it. Together they tell a
    // working link from a second copy of the program and from a link that leads elsewhere.
    ASSERT_TRUE(fs::is_symlink(onPath));
    EXPECT_TRUE(fs::read_symlink(onPath).is_relative());
    EXPECT_TRUE(fs::equivalent(onPath, hack));

    EXPECT_TRUE(fs::is_regular_file(gRoot / "share/xscreensaver/config/tindervale.xml"));
    const std::string man = ReadText(gRoot / "share/man/man6/tindervale.6");
    EXPECT_NE(man.find(".TH TINDERVALE 6"), std::string::npos);
    // One '@' anywhere fails this, so the manual page's own text cannot contain one either.
    EXPECT_EQ(man.find('@'), std::string::npos) << "unconfigured placeholder";

    const std::string entry = ReadText(gRoot / "share/applications/screensavers/tindervale.desktop");
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    // The newlines at both ends pin a whole line: a further category after "Screensaver;" would
    // not match. In the Exec check below, the leading one also keeps "TryExec=" from being taken
    // for "Exec=".
    EXPECT_NE(entry.find("\nCategories=Screensaver;\n"), std::string::npos);
    // The entry names the hack by the path it has once DESTDIR is gone.
    EXPECT_NE(entry.find("\nExec=/usr/local/libexec/xscreensaver/tindervale -root\n"), std::string::npos) << entry;
    // The newline straight after the path shows that TryExec carries no arguments, unlike Exec.
    EXPECT_NE(entry.find("\nTryExec=/usr/local/libexec/xscreensaver/tindervale\n"), std::string::npos);
    // Listed by the daemons that read these entries; "Screensaver" is reserved, so the entry
    // must name the desktops it is for.
    EXPECT_EQ(entry.find("NoDisplay"), std::string::npos);
    // The value is left open: whichever desktops are listed, the key has to be there.
    EXPECT_NE(entry.find("\nOnlyShowIn="), std::string::npos);
}

// Runs the command through the shell and returns its standard output. The exit status is dropped,
// and a command that cannot run gives an empty string, so callers must look for something they
// expect.
std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // fread returns 0 at the end of the output. The buffer is not terminated, so append takes
        // the length of each piece.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// A packager's install: another prefix given at install time, stripped; the manifest then
// lists every file, and the entry names the hack where that prefix put it.
TEST(Install, AnotherPrefixStrippedAndAManifestThatRemovesEverything) {
    // A tree of its own, so that the other prefix and the stripping leave the one under gRoot as
    // it was.
    const fs::path destdir = fs::temp_directory_path() / ("destdir-strip-" + std::to_string(getpid()));
    fs::remove_all(destdir);
    pid_t pid = testsupport::Spawn(TV_CMAKE, {"--install", TV_BINARY_DIR, "--prefix", "/opt/tv", "--strip"},
                                   {"DESTDIR=" + destdir.string()});
    ASSERT_EQ(testsupport::ExitStatusWithin(pid, 120000), 0);
    const fs::path root = destdir / "opt/tv";
    const fs::path hack = root / "libexec/xscreensaver/tindervale";
    ASSERT_TRUE(fs::is_regular_file(hack));
    // The single quotes keep a temporary path with spaces in one piece for the shell.
    const std::string sections = CommandOutput("readelf -S --wide '" + hack.string() + "'");
    // Proves that readelf ran and read the program; on empty output the two checks for absent
    // sections would pass by themselves.
    EXPECT_NE(sections.find(".text"), std::string::npos);
    EXPECT_EQ(sections.find(".debug_info"), std::string::npos) << "not stripped";
    EXPECT_EQ(sections.find(".symtab"), std::string::npos) << "not stripped";

    const std::string entry = ReadText(root / "share/applications/screensavers/tindervale.desktop");
    EXPECT_NE(entry.find("\nTryExec=/opt/tv/libexec/xscreensaver/tindervale\n"), std::string::npos) << entry;

    // Each install rewrites the manifest in the build directory. The environment's install ran
    // before this one, so the lines here belong to the /opt/tv install.
    std::ifstream manifest(fs::path(TV_BINARY_DIR) / "install_manifest.txt");
    for (std::string line; std::getline(manifest, line);) {
        // rfind with position 0 can match at the very start alone, which makes it a "starts with"
        // test.
        EXPECT_EQ(line.rfind("/opt/tv/", 0), 0u) << line;
        // The manifest leaves DESTDIR out: "/opt/tv/bin/x" becomes "opt/tv/bin/x" and then
        // destdir/opt/tv/bin/x. Without relative_path the absolute right side would replace
        // destdir, and the removal would hit the real /opt/tv. A symlink is removed itself, not
        // its target.
        fs::remove(destdir / fs::path(line).relative_path());
    }
    // Directories are not listed in the manifest and may remain; whatever else is left was
    // installed without being recorded.
    for (const auto& item : fs::recursive_directory_iterator(destdir)) {
        EXPECT_TRUE(item.is_directory()) << item.path() << " is not in the manifest";
    }
    fs::remove_all(destdir);
}

// ---------------------------------------------------------------------------- the XML
std::string Attribute(xmlNode* node, const char* name) {
    // xmlGetProp returns a copy that the caller frees, or null when the attribute is missing.
    // Missing and empty both become "", which the callers treat as not given.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// Walks siblings in a loop and children by recursion, so arguments come out in document order.
// Each one adds one entry to out and exactly three to values, blank where an attribute is missing,
// so argument i owns values[3 * i] to values[3 * i + 2].
void CollectArguments(xmlNode* node, std::vector<std::vector<std::string>>* out, std::vector<std::string>* values) {
    for (; node; node = node->next) {
        // The white space between elements is a text node in libxml's tree.
        if (node->type != XML_ELEMENT_NODE) continue;
        for (const char* name : {"arg", "arg-set", "arg-unset"}) {
            std::string arg = Attribute(node, name);
            if (arg.empty()) continue;
            std::istringstream words(arg);
            std::vector<std::string> list;
            // Splits at white space as a command line would be: "-volume %" gives "-volume" and
            // "%".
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
    // Errors are not printed; a null document reports them. NONET keeps the parser from fetching
    // anything over the network.
    xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ASSERT_NE(doc, nullptr) << "not well-formed";
    xmlNode* root = xmlDocGetRootElement(doc);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "screensaver");
    EXPECT_EQ(Attribute(root, "name"), "tindervale");

    std::vector<std::vector<std::string>> arguments;
    std::vector<std::string> values;
    CollectArguments(root->children, &arguments, &values);
    // The lists hold copies of the strings, so the document can go before they are used.
    xmlFreeDoc(doc);
    ASSERT_GE(arguments.size(), 6u);  // target, music, volume, gamma, frame rate, clock

    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::vector<std::string>& words = arguments[i];
        const bool slider = std::find(words.begin(), words.end(), "%") != words.end();
        // An argument without "%" has nothing to replace and is tried once. For a slider with i =
        // 2, the passes use values[6], values[7] and values[8]: low, high and default.
        for (size_t v = 0; v < (slider ? 3 : 1); ++v) {
            std::vector<std::string> tried = words;
            std::replace(tried.begin(), tried.end(), std::string("%"), values[3 * i + v]);
            // The views point into tried, which therefore has to outlive the parsing.
            std::vector<std::string_view> args(tried.begin(), tried.end());
            HackOptions o = ParseHackOptions(args, "0x400001");
            EXPECT_TRUE(o.isHack) << tried[0];
            EXPECT_TRUE(o.error.empty()) << tried[0] << " " << values[3 * i + v] << ": " << o.error;
        }
    }
}

// Sorts the elements at any depth by kind. The pointers lead into the document, so it must not be
// freed while the lists are in use.
void CollectChoices(xmlNode* node, std::vector<xmlNode*>* booleans, std::vector<xmlNode*>* selects,
                    std::vector<xmlNode*>* sliders) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        const std::string name = reinterpret_cast<const char*>(node->name);
        if (name == "boolean") booleans->push_back(node);
        if (name == "select") selects->push_back(node);
        if (name == "number") sliders->push_back(node);
        CollectChoices(node->children, booleans, selects, sliders);
    }
}

// The panel passes a boolean's argument one way only and a slider's only off its default:
// each setting the saver stores must be reachable both ways from the panel.
TEST(Install, ThePanelCanTurnEveryStoredSettingEitherWay) {
    const std::string path = (gRoot / "share/xscreensaver/config/tindervale.xml").string();
    xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ASSERT_NE(doc, nullptr);
    std::vector<xmlNode*> booleans, selects, sliders;
    CollectChoices(xmlDocGetRootElement(doc)->children, &booleans, &selects, &sliders);
    // The remaining kinds are selects, checked through their options, and sliders, checked against
    // the shipped values.
    EXPECT_TRUE(booleans.empty()) << "a check box can only add its option, never the opposite";

    std::vector<std::string> passed;
    for (xmlNode* select : selects) {
        for (xmlNode* option = select->children; option; option = option->next) {
            if (option->type != XML_ELEMENT_NODE) continue;
            std::string arg = Attribute(option, "arg-set");
            if (arg.empty()) {
                EXPECT_EQ(Attribute(select, "id"), "source") << "only the sliders' source may pass nothing";
            } else {
                // Kept as one string, unsplit, so "-render-scale auto" below must match to the
                // letter, with a single space.
                passed.push_back(arg);
            }
        }
    }
    for (const char* word : {"-music", "-no-music", "-fps", "-no-fps", "-24h", "-12h", "-defaults", "-render-scale auto",
                             "-render-scale 100"}) {
        EXPECT_NE(std::find(passed.begin(), passed.end(), word), passed.end()) << word;
    }

    // With -defaults a slider at its mark means the shipped value, so the marks must be those.
    std::ifstream file(TV_SOURCE_DIR "/resources/def_settings.txt", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ParseDefaults(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    Settings shipped;
    LoadDefaults(shipped);
    // (The room's size is a choice, auto first as shipped: no slider, since 80 to 99 % are
    // not offered.)
    EXPECT_EQ(shipped.renderScalePercent, 0u);
    // A new slider in the description needs its id and shipped value here, or the count below
    // fails.
    const std::vector<std::pair<std::string, double>> marks = {{"volume", shipped.volume}, {"gamma", shipped.gamma}};
    ASSERT_EQ(sliders.size(), marks.size());
    for (xmlNode* slider : sliders) {
        const std::string id = Attribute(slider, "id");
        auto mark = std::find_if(marks.begin(), marks.end(), [&](const auto& m) { return m.first == id; });
        // Fatal, because the next line dereferences mark.
        ASSERT_NE(mark, marks.end()) << id;
        // An exact comparison of doubles, so the description must spell a number that converts to
        // the very value loaded. A missing default makes stod throw, which fails the test.
        EXPECT_EQ(std::stod(Attribute(slider, "default")), mark->second) << id;
    }
    // Last, since the sliders and selects are nodes of this document.
    xmlFreeDoc(doc);
}

}  // namespace
