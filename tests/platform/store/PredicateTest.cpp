/*
 * Runs one table of predicate cases against the same small library three times. The first pass is
 * before saving, so objects are judged in memory, the second is after saving, and the third is
 * after reopening the store. Each case names the entity to fetch, builds its predicate from the
 * authors of that stage and lists the labels it expects in insertion order. The fetched list and
 * the count must both match. A last test checks the text a predicate prints.
 */
#include "StoreFixture.h"

#include <functional>
#include <map>

using store::FetchRequest;
using store::ManagedObject;
using store::Predicate;
using storetest::StoreTest;

namespace {

// Keyed by exact name, so "Ann" and "ann" are two entries.
struct Library {
    std::map<QString, ManagedObject *> authors;
};

struct Case {
    const char *what;
    const char *entity;
    // A function rather than a value, so object predicates are built from the authors of each
    // stage; after a reopen they must point at the refetched objects.
    std::function<Predicate(const Library &)> predicate;
    QStringList expected; // titles or names, in the order first inserted; "<nil>" for none
};

const QString nil = QStringLiteral("<nil>");

QStringList labels(const std::vector<ManagedObject *> &objects)
{
    QStringList list;
    for (ManagedObject *object : objects) {
        // Books show their title, authors their name; a book with no title, such as the untitled
        // one fill() makes, shows as nil.
        const QString key = object->entity().name() == "Book" ? "title" : "name";
        const QVariant value = object->valueForKey(key);
        list << (value.isValid() ? value.toString() : nil);
    }
    return list;
}

// The library: "Bell tower" by Ann, "Bèta" by ann, "Abel" by Émile with 300 pages, "bell" with no
// author, and an untitled book by Émile with no pages set; the others have 100. Only Ann has a
// desk, and Bo has no books. Negations keep books whose author name is missing.
const Case kCases[] = {
    {"text equality", "Book", [](const Library &) { return Predicate::equal("title", QString("Bell tower")); },
     {"Bell tower"}},
    {"names compare exactly, case and all", "Book",
     [](const Library &) { return Predicate::equal("author.name", QString("Ann")); }, {"Bell tower"}},
    {"the other case is another name", "Book",
     [](const Library &) { return Predicate::equal("author.name", QString("ann")); }, {"Bèta"}},
    {"a missing value equals nil", "Book", [](const Library &) { return Predicate::equal("title", QVariant()); },
     {nil}},
    {"not equal keeps missing values", "Book",
     [](const Library &) { return Predicate::notEqual("author.name", QString("Ann")); },
     {"Bèta", "Abel", "bell", nil}},
    {"object equality", "Book", [](const Library &l) { return Predicate::equal("author", l.authors.at("Émile")); },
     {"Abel", nil}},
    {"no object", "Book",
     [](const Library &) { return Predicate::equal("author", static_cast<const ManagedObject *>(nullptr)); },
     {"bell"}},
    {"object over one hop", "Book",
     [](const Library &l) { return Predicate::equal("author.desk", l.authors.at("Ann")->objectForKey("desk")); },
     {"Bell tower"}},
    {"integer equality", "Book", [](const Library &) { return Predicate::equal("pages", 300); }, {"Abel"}},
    {"begins with, exact", "Book", [](const Library &) { return Predicate::beginsWith("title", "Be"); },
     {"Bell tower"}},
    {"begins with, ignoring case and accents", "Book",
     [](const Library &) {
         // Folding case and accents makes "Bèta" and "bell" match too; "Abel" does not begin with
         // "be".
         return Predicate::beginsWith("title", "be", Predicate::CaseInsensitive | Predicate::DiacriticInsensitive);
     },
     {"Bell tower", "Bèta", "bell"}},
    {"begins with, ignoring accents only", "Book",
     [](const Library &) { return Predicate::beginsWith("title", "Be", Predicate::DiacriticInsensitive); },
     {"Bell tower", "Bèta"}},
    {"a longer text never matches", "Book",
     [](const Library &) { return Predicate::beginsWith("title", "bell tower!", Predicate::CaseInsensitive); }, {}},
    {"an empty text matches every present value", "Book",
     [](const Library &) { return Predicate::beginsWith("title", ""); }, {"Bell tower", "Bèta", "Abel", "bell"}},
    {"contains, ignoring case", "Book",
     [](const Library &) { return Predicate::contains("title", "EL", Predicate::CaseInsensitive); },
     {"Bell tower", "Abel", "bell"}},
    {"begins with over one hop", "Book",
     [](const Library &) { return Predicate::beginsWith("author.name", "e", Predicate::CaseInsensitive | Predicate::DiacriticInsensitive); },
     {"Abel", nil}},
    {"and", "Book",
     [](const Library &) {
         // Only Abel is both by Émile and 300 pages long; Émile's untitled book has no page count.
         return Predicate::equal("author.name", QString("Émile")) && Predicate::equal("pages", 300);
     },
     {"Abel"}},
    {"or", "Book",
     [](const Library &) { return Predicate::equal("title", QString("bell")) || Predicate::equal("pages", 300); },
     {"Abel", "bell"}},
    {"not over a missing value", "Book",
     [](const Library &) { return !Predicate::equal("author.name", QString("Ann")); },
     {"Bèta", "Abel", "bell", nil}},
    {"not over begins-with", "Book", [](const Library &) { return !Predicate::beginsWith("title", "B"); },
     {"Abel", "bell", nil}},
    {"to-many count not zero", "Author", [](const Library &) { return Predicate::countNotEqual("books", 0); },
     {"Ann", "ann", "Émile"}},
    {"to-many count with and", "Author",
     [](const Library &l) {
         // Émile has two books (Abel and the untitled one), Ann and ann one each, and only Ann has
         // the desk, so the or keeps Ann and Émile.
         return Predicate::countEqual("books", 2) || Predicate::equal("desk", l.authors.at("Ann")->objectForKey("desk"));
     },
     {"Ann", "Émile"}},
    {"no predicate", "Author", [](const Library &) { return Predicate(); }, {"Ann", "ann", "Émile", "Bo"}},
};

class PredicateTest : public StoreTest {
protected:
    // Inserts without saving; the test decides when to save.
    Library fill()
    {
        Library library;
        for (const char *name : {"Ann", "ann", "Émile", "Bo"})
            library.authors[QString::fromUtf8(name)] = author(QString::fromUtf8(name));
        // The test relies on setting the owner also giving Ann her desk, which the one-hop case
        // reads back.
        ManagedObject *desk = context->insertNewObject("Desk");
        desk->setObjectForKey(library.authors.at("Ann"), "owner");
        book("Bell tower", library.authors.at("Ann"));
        book(QString::fromUtf8("Bèta"), library.authors.at("ann"));
        book("Abel", library.authors.at(QString::fromUtf8("Émile")), 300);
        book("bell");
        // Made without the book() helper, so it has no title and no pages.
        ManagedObject *untitled = context->insertNewObject("Book");
        untitled->setObjectForKey(library.authors.at(QString::fromUtf8("Émile")), "author");
        return library;
    }

    void check(const Library &library, const char *stage)
    {
        for (const Case &c : kCases) {
            // The predicate is rebuilt here from this stage's library.
            const FetchRequest request(c.entity, c.predicate(library));
            store::Error error;
            const auto found = context->executeFetchRequest(request, &error);
            ASSERT_TRUE(found.has_value()) << stage << ": " << c.what << ": " << error.description().toStdString();
            EXPECT_EQ(labels(*found), c.expected) << stage << ": " << c.what;
            // The count path must agree with the fetch path, case by case.
            EXPECT_EQ(context->countForFetchRequest(request), c.expected.size()) << stage << ": " << c.what;
        }
    }
};

} // namespace

TEST_F(PredicateTest, UnsavedObjectsAreJudgedInMemoryAsTheStoreJudgesSavedOnes)
{
    const Library library = fill();
    check(library, "unsaved");
    ASSERT_TRUE(context->save());
    check(library, "saved");
    // Reopening drops every object, so the old library's pointers are stale; authors are fetched
    // again and keyed by name.
    reopen();
    Library reread;
    const std::vector<ManagedObject *> authors = fetch("Author");
    for (ManagedObject *a : authors)
        reread.authors[a->valueForKey("name").toString()] = a;
    check(reread, "reopened");
}

TEST(PredicateDescription, ReadsLikeTheCondition)
{
    const Predicate p = Predicate::equal("album.name", QString("Blue")) && Predicate::equal("track", 3);
    // Each side of AND is parenthesized; text is quoted, integers are not.
    EXPECT_EQ(p.description(), QString("(album.name == \"Blue\") AND (track == 3)"));
    EXPECT_EQ(Predicate::beginsWith("name", "be", Predicate::CaseInsensitive | Predicate::DiacriticInsensitive).description(),
              QString("name BEGINSWITH[cd] \"be\""));
    // Combining only empty predicates yields an empty one.
    EXPECT_TRUE(Predicate::allOf({Predicate(), Predicate()}).isEmpty());
}
