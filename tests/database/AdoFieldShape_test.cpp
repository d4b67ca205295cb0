#include "database/AdoFieldShape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace tolvane {

void PrintTo(const AdoFieldShape& shape, std::ostream* out)
{
    *out << "{type " << shape.type << ", size " << shape.definedSize << "}";
}

namespace {

struct ShapeCase {
    int odbcType;
    std::uint64_t columnSize;
    AdoFieldShape shape;
};

TEST(AdoFieldShapeTest, ReportsWhatAdoReportsForEachOdbcType)
{
    const ShapeCase cases[] = {
        {1, 10, {129, 10}},                   // char(10)
        {12, 128, {200, 128}},                // varchar(128), as sysname comes
        {12, 0, {200, 2147483647}},           // varchar(max)
        {-1, 2147483647, {201, 2147483647}},  // text
        {-1, 65536, {201, 2147483647}},
        {-8, 5, {130, 5}},           // nchar(5): characters
        {-9, 128, {202, 128}},       // nvarchar(128)
        {-9, 0, {202, 1073741823}},  // nvarchar(max)
        {-9, 1073741823, {202, 1073741823}},
        {-10, 1073741823, {203, 1073741823}},  // ntext
        {-2, 16, {128, 16}},
        {-3, 8000, {204, 8000}},
        {-3, 0, {204, 2147483647}},           // varbinary(max)
        {-4, 2147483647, {205, 2147483647}},  // image
        {-7, 1, {11, 2}},
        {-6, 3, {17, 1}},
        {5, 5, {2, 2}},
        {4, 10, {3, 4}},
        {-5, 19, {20, 8}},
        {7, 24, {4, 4}},
        {6, 53, {5, 8}},
        {8, 15, {5, 8}},
        {2, 18, {131, 19}},
        {3, 38, {131, 19}},
        {9, 10, {133, 6}},
        {91, 10, {133, 6}},
        {10, 8, {134, 6}},
        {92, 8, {134, 6}},
        {-154, 16, {134, 6}},  // time(7)
        {11, 23, {135, 16}},
        {93, 23, {135, 16}},
        {-11, 36, {72, 16}},
        {-150, 8000, {12, 8016}},      // sql_variant
        {-152, 0, {203, 1073741823}},  // xml
        {-155, 34, {12, 34}},          // datetimeoffset: any other
        {-151, 0, {12, 0}},
        {12345, 7, {12, 7}},
        {12345, 5000000000ull, {12, 2147483647}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AdoFieldShapeFor(c.odbcType, c.columnSize), c.shape)
            << "type " << c.odbcType << " size " << c.columnSize;
    }
}

}  // namespace
}  // namespace tolvane
