// The demo's index page: the caption table read line by line, the pictures
// of the folder in the table's order, every caption and name escaped, a
// listed picture that is missing only warned of, and an unlisted picture or
// a bad line of the table failing the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CaptionTable.h"
#include "IndexPage.h"
#include "support/DemoOutput.h"
#include "support/PlatformFixture.h"

namespace fs = std::filesystem;
using demo_index::Caption;

namespace {

// Reads in binary mode, so line ends and UTF-8 bytes arrive unchanged. A file that cannot be
// opened gives an empty string, not a failure, so a test that needs the file sees it in its later
// checks.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates the parent folders and replaces what the file held. The stream is a temporary that
// closes at the end of its statement, so the text is written out before the caller goes on to read
// it.
void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Keeps the order and any duplicates and drops the captions, so comparing two results checks the
// order as well as the names.
std::vector<std::string> Files(const std::vector<Caption>& rows) {
  std::vector<std::string> files;
  for (const Caption& row : rows) files.push_back(row.file);
  return files;
}

// The picture links of a page, in its order.
std::vector<std::string> ImageSources(const std::string& page) {
  std::vector<std::string> sources;
  const std::string mark = "<img src=\"";
  // Each hit moves past the 10 characters of the mark and takes the text up to the next quote: in
  // <img src="a.png"> the value starts at 10, the quote is at 15, and five characters are taken.
  // The value stays as the page has it, percent escapes included, and the next search goes on from
  // there.
  for (size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at)) {
    at += mark.size();
    sources.push_back(page.substr(at, page.find('"', at) - at));
  }
  return sources;
}

TEST(CaptionTableTest, ReadsRowsAndNamesTheLineOfEachError) {
  struct Case {
    int line;
    const char* text;
    std::vector<std::string> files;
    std::vector<std::string> errors;
  } cases[] = {
      {__LINE__, "a.png\tFirst\nb.png\tSecond\n", {"a.png", "b.png"}, {}},
      {__LINE__, "# comment\n\n   \na.png\tFirst", {"a.png"}, {}},
      {__LINE__, "a.png\tFirst\r\nb.png\t  Second  \r\n", {"a.png", "b.png"}, {}},
      {__LINE__, "a.png First\n", {}, {"line 1: no tab between the file name and the caption"}},
      {__LINE__, "\tFirst\n", {}, {"line 1: no file name"}},
      {__LINE__, "ok.png\tFine\na.png\t  \n", {"ok.png"}, {"line 2: no caption"}},
      {__LINE__, "sub/a.png\tFirst\n..\tUp\n", {}, {"line 1: \"sub/a.png\" is not a plain file name",
                                                     "line 2: \"..\" is not a plain file name"}},
      {__LINE__, "a.png\tFirst\nb.png\tSecond\na.png\tAgain\n", {"a.png", "b.png"}, {"line 3: \"a.png\" is listed twice"}},
      {__LINE__, "", {}, {}},
  };
  for (const Case& c : cases) {
    // Puts the source line of the failing row into the message, since all rows share the same two
    // checks.
    SCOPED_TRACE(testing::Message() << "row at line " << c.line);
    const demo_index::CaptionTable table = demo_index::ParseCaptionTable(c.text);
    EXPECT_EQ(Files(table.rows), c.files);
    EXPECT_EQ(table.errors, c.errors);
  }
  // The rows above compare file names only, so the trimming of a caption's spaces and carriage
  // return is checked here.
  const demo_index::CaptionTable trimmed = demo_index::ParseCaptionTable("b.png\t  Second  \r\n");
  ASSERT_EQ(trimmed.rows.size(), 1u);
  EXPECT_EQ(trimmed.rows[0].caption, "Second");
}

// The ampersand is the delicate one: replaced after the others, it would turn "&lt;" into
// "&amp;lt;". Text outside ASCII has to pass through unchanged.
TEST(CaptionTableTest, EscapesEveryCharacterThatMarkupReads) {
  EXPECT_EQ(demo_index::EscapeHtml("<b>\"Tom\" & 'Jerry'</b>"),
            "&lt;b&gt;&quot;Tom&quot; &amp; &#39;Jerry&#39;&lt;/b&gt;");
  EXPECT_EQ(demo_index::EscapeHtml("搜索 a file"), "搜索 a file");
}

TEST(IndexPlanTest, FollowsTheTableThenAddsTheUnlistedByName) {
  const std::vector<Caption> table = {{"c.png", "C"}, {"gone.png", "Gone"}, {"a.png", "A"}};
  const demo_index::IndexPlan plan = demo_index::PlanIndex(table, {"z.png", "a.png", "c.png", "b.png"});
  EXPECT_EQ(Files(plan.shown), (std::vector<std::string>{"c.png", "a.png", "b.png", "z.png"}));
  EXPECT_EQ(plan.shown[2].caption, "(no caption)");
  EXPECT_EQ(plan.missing, std::vector<std::string>{"gone.png"});
  EXPECT_EQ(plan.unlisted, (std::vector<std::string>{"b.png", "z.png"}));
}

// Gives each test an empty picture folder and a path for the caption table. SetUp does not create
// the table itself, so a test that needs one writes it first.
class IndexPageTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    m_folder = Root() / "demo-output";
    m_table = Root() / "captions.tsv";
    fs::create_directories(m_folder);
  }
  // The content is no real image: these tests depend on the file's name and presence, not on its
  // pixels.
  void Picture(const std::string& name) { WriteText(m_folder / name, "png"); }
  // Returns the status of WriteIndexPage, which the tests expect to be 0 when there are only
  // warnings and 1 on an error; the messages go to log if the caller wants them.
  int Write(std::string* log = nullptr) {
    std::ostringstream lines;
    const int status = demo_index::WriteIndexPage(m_table, m_folder, lines);
    if (log) *log = lines.str();
    return status;
  }
  std::string Page() const { return ReadText(m_folder / "index.html"); }

  fs::path m_folder;
  fs::path m_table;
};

TEST_F(IndexPageTest, ListsThePicturesInTheTablesOrderAndOnlyWarnsOfAMissingOne) {
  WriteText(m_table,
            "# the demo's order\n"
            "02-second.png\tThe second <b>picture</b> & \"more\"\n"
            "tour-contacts.png\tA picture of another branch\n"
            "01-first.png\tThe first\n");
  Picture("01-first.png");
  Picture("02-second.png");
  // Neither a text file nor a folder may reach the page or count as an unlisted picture, which
  // would make the status 1.
  WriteText(m_folder / "notes.txt", "not a picture");
  fs::create_directories(m_folder / "tour-root");
  std::string log;
  EXPECT_EQ(Write(&log), 0) << log;
  EXPECT_NE(log.find("warning: tour-contacts.png has a caption but was not written"), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;

  const std::string page = Page();
  EXPECT_EQ(ImageSources(page), (std::vector<std::string>{"02-second.png", "01-first.png"}));
  EXPECT_NE(page.find("1. The second &lt;b&gt;picture&lt;/b&gt; &amp; &quot;more&quot;"), std::string::npos) << page;
  EXPECT_EQ(page.find("<b>picture"), std::string::npos);
  // Numbers count the pictures shown, not the table's rows: the missing one in between takes none,
  // so the third row becomes number 2.
  EXPECT_NE(page.find("2. The first"), std::string::npos);
  // No file of this name may stay beside the finished page.
  EXPECT_FALSE(fs::exists(m_folder / "index.html.new"));
}

TEST_F(IndexPageTest, AnUnlistedPictureFailsTheRunAndStillShows) {
  WriteText(m_table, "01-first.png\tThe first\n");
  Picture("01-first.png");
  Picture("tour-new.png");
  std::string log;
  // The status reports the error, yet the page is still written, with the unlisted picture after
  // the listed one.
  EXPECT_EQ(Write(&log), 1);
  EXPECT_NE(log.find("error: tour-new.png has no caption in"), std::string::npos) << log;
  const std::string page = Page();
  EXPECT_EQ(ImageSources(page), (std::vector<std::string>{"01-first.png", "tour-new.png"}));
  EXPECT_NE(page.find("2. (no caption)"), std::string::npos) << page;
}

TEST_F(IndexPageTest, ABadLineOfTheTableFailsTheRun) {
  // The second line has spaces where the tab belongs; the first is good, so the failure comes from
  // that line alone.
  WriteText(m_table, "01-first.png\tThe first\n02-second.png no tab\n");
  Picture("01-first.png");
  std::string log;
  EXPECT_EQ(Write(&log), 1);
  EXPECT_NE(log.find("line 2: no tab between the file name and the caption"), std::string::npos) << log;
}

TEST_F(IndexPageTest, ANameIsLinkedEscapedAndNeverAsMarkup) {
  // The same name needs two escapes: percent codes in the link, where & becomes %26 and a space
  // %20, and HTML entities in the visible text. A raw quote in the link would end the attribute
  // early.
  const std::string odd = "a&b \"x\" <y>.png";
  WriteText(m_table, odd + "\tAn odd name\n");
  Picture(odd);
  std::string log;
  ASSERT_EQ(Write(&log), 0) << log;
  const std::string page = Page();
  EXPECT_EQ(ImageSources(page), std::vector<std::string>{"a%26b%20%22x%22%20%3Cy%3E.png"});
  EXPECT_NE(page.find("<code>a&amp;b &quot;x&quot; &lt;y&gt;.png</code>"), std::string::npos) << page;
}

TEST_F(IndexPageTest, ATableThatCannotBeReadWritesNoPage) {
  // The table is never written here, so its path leads to no file, while the folder does hold a
  // picture.
  Picture("01-first.png");
  std::string log;
  EXPECT_EQ(Write(&log), 1);
  EXPECT_NE(log.find("cannot read the caption table"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(m_folder / "index.html"));
}

TEST_F(IndexPageTest, TheProgramWritesThePageAndRefusesWrongArguments) {
  const fs::path program = pandrel::test::BuildBinDir() / "pandrel-demo-index";
  ASSERT_TRUE(fs::exists(program)) << program;
  // Without arguments the program must exit with 2, distinct from the 1 that WriteIndexPage
  // returns for an error.
  EXPECT_EQ(pandrel::test::RunProgram(program.string()).exitCode, 2);
  WriteText(m_table, "01-first.png\tThe first\n");
  Picture("01-first.png");
  const pandrel::test::ProgramRun run =
      pandrel::test::RunProgram(program.string() + " " + m_table.string() + " " + m_folder.string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ImageSources(Page()), std::vector<std::string>{"01-first.png"});
}

// Every picture the tour writes has its caption in the shipped table, and
// the table lists them in the order the tour writes them, so that the page
// shows the walk as it went (the host's pictures, not written here, are only
// warned of).
TEST_F(IndexPageTest, EveryPictureOfTheTourHasACaptionInTheOrderWritten) {
  const fs::path tour = pandrel::test::BuildBinDir() / "pandrel-tour";
  ASSERT_TRUE(fs::exists(tour)) << tour;
  const fs::path source = pandrel::test::SourceDir();
  const pandrel::test::ProgramRun walk =
      pandrel::test::RunProgram(tour.string() + " --res " + (source / "res").string() + " --fixtures " +
                                (source / "demo").string() + " --out " + m_folder.string());
  ASSERT_EQ(walk.exitCode, 0) << walk.output;
  // Without this check a tour that wrote nothing would pass, as two empty lists compare equal at
  // the end.
  ASSERT_FALSE(pandrel::test::PngNamesIn(m_folder).empty());
  std::ostringstream log;
  // A status of 0 means that no picture of the tour lacks a caption, as an unlisted one would give
  // 1.
  EXPECT_EQ(demo_index::WriteIndexPage(source / "demo" / "captions.tsv", m_folder, log), 0) << log.str();
  EXPECT_EQ(log.str().find("error"), std::string::npos) << log.str();

  // The tour's pictures by the time they were written (each is written once).
  std::vector<std::pair<fs::file_time_type, std::string>> written;
  for (const std::string& name : pandrel::test::PngNamesIn(m_folder)) {
    written.emplace_back(fs::last_write_time(m_folder / name), name);
  }
  // Pairs sort by time first and by name where two times are equal.
  std::sort(written.begin(), written.end());
  std::vector<std::string> byTime;
  for (const auto& entry : written) byTime.push_back(entry.second);
  EXPECT_EQ(ImageSources(Page()), byTime);
}

// The shipped table itself: every row reads, names a picture, and the
// contacts picture follows the login's.
TEST(DemoCaptionsTest, TheShippedTableReadsAndKeepsTheDemosOrder) {
  const demo_index::CaptionTable table =
      demo_index::ParseCaptionTable(ReadText(pandrel::test::SourceDir() / "demo" / "captions.tsv"));
  EXPECT_TRUE(table.errors.empty()) << testing::PrintToString(table.errors);
  // Stops the test here on an empty table, since files.front() below needs at least one row.
  ASSERT_FALSE(table.rows.empty());
  const std::vector<std::string> files = Files(table.rows);
  for (const std::string& file : files) EXPECT_EQ(fs::path(file).extension(), ".png") << file;
  // The contacts fence signed in comes after the account's login.
  const auto login = std::find(files.begin(), files.end(), "tour-06-logged-in.png");
  ASSERT_NE(login, files.end());
  // The login's row must not be the last, or the next line would read past the end.
  ASSERT_NE(login + 1, files.end());
  EXPECT_EQ(*(login + 1), "tour-mirror-contacts.png");
  EXPECT_EQ(files.front(), "01-desktop-up.png");
}

}  // namespace
