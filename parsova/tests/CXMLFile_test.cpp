// The XML file helper: writing with nesting indentation, the tag count of a format, reading tags,
// inner and outer texts and values from a cursor, the prolog rule of Load and the files the cursor
// cannot address.
#include "parsova/CXMLFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

// Google Test finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace, where QString lives, and outside the anonymous one below. Failed comparisons then
// print readable text.
void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

class XMLFile : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes Google Test skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QByteArray path(const char* name) const { return QFile::encodeName(dir.filePath(QString::fromLatin1(name))); }
    // The data reaches the disk when f is destroyed on return, so the caller can open the returned
    // path at once.
    QByteArray write(const char* name, const QByteArray& bytes) const {
        QFile f(QString::fromUtf8(path(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    QTemporaryDir dir;
};

TEST_F(XMLFile, WritingIndentsByTheFormatsTags) {
    CXMLFile fresh;
    ASSERT_TRUE(fresh.Save(path("empty.xml")));
    QFile f(QString::fromUtf8(path("empty.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<?xml version=\"1.0\" ?>\r\n"));

    CXMLFile x;
    // A fresh object already holds the prolog line. Removing it makes the first AddSmart return
    // index 0.
    x.removeAt(0);
    EXPECT_EQ(x.AddSmart("<GrooveTable>"), 0);
    EXPECT_EQ(x.AddSmart("<Range>%s</Range>", "1.500"), 1);
    EXPECT_EQ(x.AddSmart("</GrooveTable>"), 2);
    EXPECT_EQ(x, QStringList({"<GrooveTable>", "  <Range>1.500</Range>", "</GrooveTable>"}));
    // Tags in the formatted text do not count: only the format's.
    CXMLFile y;
    y.AddSmart("%s", "<Open>");
    y.AddSmart("<a>");
    y.AddSmart("<b>%s</b>", "<not/>");
    y.AddSmart("</a>");
    EXPECT_EQ(y.at(1), QStringLiteral("<Open>"));
    EXPECT_EQ(y.at(3), QStringLiteral("  <b><not/></b>"));
    EXPECT_EQ(y.at(4), QStringLiteral("</a>"));
    // Inserting at 4 pushes the closing a tag to 5. The new line takes its indentation from the
    // tags before it, so it lands one level deep.
    y.InsertSmart(4, "<c>%d</c>", 7);
    EXPECT_EQ(y.at(4), QStringLiteral("  <c>7</c>"));
    y.InsertSmart(1, "<d/>");
    EXPECT_EQ(y.at(1), QStringLiteral("<d/>"));
    // The list holds seven lines by now, so index 99 lies beyond its end and is rejected by an
    // exception.
    EXPECT_THROW(y.InsertSmart(99, "<e/>"), std::invalid_argument);

    // The net count is opening tags minus closing ones. The prolog, a comment, a self-closed tag
    // and even an unfinished tag each count as 1, and blanks inside a closing tag do not hide its
    // slash.
    struct {
        const char* text;
        int count;
    } const tags[] = {{"<a>", 1},          {"</a>", -1}, {"<a>x</a>", 0}, {"< / a >", -1},
                      {"<?xml version?>", 1}, {"<!-- c -->", 1}, {"<a/>", 1},   {"<a", 1},
                      {"text", 0},         {"<a><b>", 2}};
    for (const auto& t : tags)
        EXPECT_EQ(CXMLFile::CountTags(t.text), t.count) << t.text;
}

TEST_F(XMLFile, ReadingTagsInnerAndOuterTextsAndValues) {
    const QByteArray file = write("t.xml", "<?xml version=\"1.0\" ?>\r\n"
                                           "<Table>\r\n"
                                           "  <Range>1.5</Range>\r\n"
                                           "  <Range id=\"2\">2.5</Range>\r\n"
                                           "  <Note>first part\r\n"
                                           "second part\r\n"
                                           "</Note>\r\n"
                                           "  <Entry><Depth>3</Depth><Depth>4</Depth></Entry>\r\n"
                                           "</Table>");
    CXMLFile x;
    ASSERT_TRUE(x.Load(file.constData()));
    EXPECT_EQ(x.GetIndex(), 0u);
    // Names match without regard to case. An index that finds no match gives 0.0, the same result
    // as a real zero.
    EXPECT_FLOAT_EQ(x.GetValue("range", 0), 1.5f);
    EXPECT_FLOAT_EQ(x.GetValue("RANGE", 1), 0.0f) << "a tag with attributes needs the prefix form";
    // The prefix form counts both Range tags, the plain one as 0 and the one with an attribute as
    // 1.
    EXPECT_FLOAT_EQ(x.GetValue2("range", 1), 2.5f);
    EXPECT_FLOAT_EQ(x.GetValue("range", 5), 0.0f);
    // The text spans two lines, which are joined with nothing in their place, not even a blank.
    EXPECT_EQ(x.GetInner("note", 0), QStringLiteral("first partsecond part"));
    // Index -1 asks for the next match after the cursor, and the only note has just been read.
    EXPECT_EQ(x.GetInner("note", -1), QString());
    x.SetIndex(0);
    ASSERT_TRUE(x.FindTag("/range")) << "the slash is removed";
    // ParseInner reads from where FindTag left the cursor, so the two calls belong together in
    // this order.
    EXPECT_EQ(x.ParseInner(), QStringLiteral("1.5"));
    QString outer;
    x.SetIndex(0);
    ASSERT_TRUE(x.FindTagOuter("entry", outer));
    // The file has Entry and Depth with capitals, but the outer text returns its tags in lower
    // case.
    EXPECT_EQ(outer, QStringLiteral("<entry><depth>3</depth><depth>4</depth></entry>"));
    QString tag;
    // The cursor now stands behind the entry, so one closing tag remains. After it both searches
    // fail, because neither starts again from the top.
    ASSERT_TRUE(x.ParseTag(tag));
    EXPECT_EQ(tag, QStringLiteral("/table"));
    EXPECT_FALSE(x.ParseTag(tag));
    EXPECT_FALSE(x.FindTagOuter("entry", outer));
    // The next value after the cursor.
    x.SetIndex(0);
    x.FindTag("note");
    EXPECT_FLOAT_EQ(x.GetValue("depth", -1), 3.0f);
    EXPECT_FLOAT_EQ(x.GetValue("depth", -1), 4.0f);

    // Single-text mode.
    CXMLFile single("<a>10</a><a> 20 </a>");
    EXPECT_FLOAT_EQ(single.GetValue("a", 1), 20.0f);
    EXPECT_EQ(single.GetInner("a", 0), QStringLiteral("10"));
}

TEST_F(XMLFile, LoadNeedsTheProlog) {
    CXMLFile x;
    // A false result does not mean an empty object: both lines are in the list although the prolog
    // is absent.
    EXPECT_FALSE(x.Load(write("no.xml", "<Table>\r\n</Table>\r\n").constData()));
    EXPECT_EQ(x.size(), 2) << "loaded but reported";
    EXPECT_TRUE(x.Load(write("lf.xml", "<?xml version=\"1.0\"?>\n<a>1</a>").constData()));
    EXPECT_FALSE(x.Load(path("missing.xml").constData()));
    // Files the cursor cannot address are refused.
    EXPECT_FALSE(x.Load(write("wide.xml", "<?xml version=\"1.0\" ?>\n<a>" + QByteArray(70000, 'x') + "</a>\n").constData()));
    // With the prolog, the loop below makes 65537 lines. The case above has one line of 70007
    // characters instead, so line count and line length are tested apart.
    QByteArray many("<?xml version=\"1.0\" ?>\n");
    for (int i = 0; i < 65536; ++i)
        many += "<a/>\n";
    EXPECT_FALSE(x.Load(write("long.xml", many).constData()));
}

} // namespace
