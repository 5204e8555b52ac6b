// Built with signed overflow trapping (tests/CMakeLists.txt): the hash of a temporary id, whose
// row lies above 2^62, must stay well-defined in every build, not only under the sanitizers.
#include "store/ObjectId.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <unordered_set>
#include <vector>

using store::ObjectId;

TEST(ObjectIdTest, TemporaryAndLargeRowsHashWithoutOverflowAndStayApart)
{
    std::vector<ObjectId> ids;
    for (int entity : {0, 1, 7, std::numeric_limits<int>::max()}) {
        for (qint64 row : {qint64(1), qint64(2), ObjectId::kTemporaryBase, ObjectId::kTemporaryBase + 1,
                           ObjectId::kTemporaryBase + 1000, std::numeric_limits<qint64>::max()})
            ids.emplace_back(entity, row);
    }
    const std::hash<ObjectId> hash;
    std::set<std::size_t> hashes;
    for (const ObjectId &id : ids) {
        EXPECT_EQ(hash(id), hash(ObjectId(id.entityIndex(), id.rowId()))) << id.toString().toStdString();
        hashes.insert(hash(id));
    }
    EXPECT_EQ(hashes.size(), ids.size()) << "no two of these ids share a hash";

    std::unordered_set<ObjectId> set(ids.begin(), ids.end());
    EXPECT_EQ(set.size(), ids.size());
    EXPECT_TRUE(set.contains(ObjectId(1, ObjectId::kTemporaryBase + 1)));
    EXPECT_FALSE(set.contains(ObjectId(2, ObjectId::kTemporaryBase + 1)));
}
