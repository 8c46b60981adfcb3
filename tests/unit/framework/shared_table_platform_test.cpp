// shared_table_platform_test.cpp: the two platform pieces behind a shared table: a file mapped directly
// after a private head reads as one array with it, and the users of a file see each other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "framework/platform/file_users.hpp"
#include "framework/platform/shared_file_map.hpp"
#include "tests/unit/framework/temp_folder.hpp"

namespace vorpane::platform {
namespace {

class SharedTable : public testing::TempFolder {};

TEST_F(SharedTable, HeadAndFileReadAsOneArray) {
    // Head lengths on both sides of a page, and a file that ends inside a page.
    for (const std::size_t head_words :
         {std::size_t{1}, std::size_t{6541}, std::size_t{1024}, std::size_t{1025}}) {
        SCOPED_TRACE(head_words);
        std::vector<uint32_t> file_words(5000);
        for (std::size_t i = 0; i < file_words.size(); ++i) file_words[i] = static_cast<uint32_t>(3 * i + 7);
        {
            std::ofstream out("table.dat", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(file_words.data()),
                      static_cast<std::streamsize>(file_words.size() * 4));
        }
        const int fd = ::open("table.dat", O_RDONLY);
        ASSERT_GE(fd, 0);
        auto* table = static_cast<uint32_t*>(map_file_after_head(fd, head_words * 4, file_words.size() * 4));
        ::close(fd);
        ASSERT_NE(table, nullptr);
        for (std::size_t i = 0; i < head_words; ++i)
            table[i] = static_cast<uint32_t>(i);  // the head is writable
        for (std::size_t i = 0; i < head_words; ++i) ASSERT_EQ(table[i], i);
        for (std::size_t i = 0; i < file_words.size(); ++i)
            ASSERT_EQ(table[head_words + i], file_words[i]) << i;
    }
}

TEST_F(SharedTable, AMappingOfNothingIsRefused) {
    EXPECT_EQ(map_file_after_head(-1, 16, 4096), nullptr);
}

TEST_F(SharedTable, TheFirstUserIsAloneAndLaterUsersAreNot) {
    std::ofstream("table.dat") << "x";
    // Each join opens the file anew, so two joins in one process are two users, as two processes are.
    EXPECT_EQ(join_file_users("table.dat"), std::optional<bool>(false));
    EXPECT_EQ(join_file_users("table.dat"), std::optional<bool>(true));
    EXPECT_EQ(join_file_users("table.dat"), std::optional<bool>(true));
    EXPECT_EQ(join_file_users("missing.dat"), std::nullopt);
}

}  // namespace
}  // namespace vorpane::platform
