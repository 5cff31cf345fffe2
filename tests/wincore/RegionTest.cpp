// Regions: shapes, combinations and pixel membership.
#include "Region.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds regions from shapes and combinations and checks them through their box, their complexity
// and sampled pixels. Each region made here is handed to an Owned, which deletes it at the end of
// the scope. ExpectPixels then compares the region with a list of Probe entries, each a pixel and
// whether it should be inside. Coordinates follow the half-open rule: left and top belong to a
// shape, right and bottom don't.
struct Owned {
    explicit Owned(HRGN h) : rgn(h) {}
    ~Owned() { delete rgn; }
    HRGN rgn;
};

struct Probe {
    int x, y;
    bool in;
};

void ExpectPixels(HRGN rgn, std::initializer_list<Probe> probes) {
    // The comparison with FALSE turns the BOOL into a bool, so that a non-zero result other than 1
    // also counts as inside.
    for (const Probe& p : probes)
        EXPECT_EQ(PtInRegion(rgn, p.x, p.y) != FALSE, p.in) << "(" << p.x << ", " << p.y << ")";
}

}  // namespace

TEST(Region, ShapesContainTheRightPixels) {
    Owned rect(CreateRectRgn(0, 0, 10, 10));
    ExpectPixels(rect.rgn, {{0, 0, true}, {9, 9, true}, {10, 5, false}, {5, 10, false}, {-1, 0, false}});
    RECT box;
    EXPECT_EQ(GetRgnBox(rect.rgn, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 10, 10}));

    // The corner ellipse is 11 across, so its radius is 5.5 around (5.5, 5.5). The centre of pixel
    // (2, 2) is 3 away on both axes, 18 against 30.25 when squared, and inside; that of (1, 0) is
    // 4 and 5 away, 41, and outside.
    Owned round(CreateRoundRectRgn(0, 0, 40, 30, 11, 11));
    ExpectPixels(round.rgn, {{0, 0, false}, {39, 29, false}, {20, 0, true}, {0, 15, true}, {2, 2, true}, {1, 0, false}});

    // A pentagram: the middle is covered twice, so only WINDING fills it.
    POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    Owned alt(CreatePolygonRgn(star, 5, ALTERNATE));
    Owned wind(CreatePolygonRgn(star, 5, WINDING));
    // (50, 10) lies in the top point and (10, 37) in the left one. Both are enclosed once, so the
    // two fill modes agree there.
    ExpectPixels(alt.rgn, {{50, 50, false}, {50, 10, true}, {10, 37, true}});
    ExpectPixels(wind.rgn, {{50, 50, true}, {50, 10, true}, {10, 37, true}});

    // Corner pixels of an axis-aligned polygon follow the half-open rule.
    POINT sq[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    Owned square(CreatePolygonRgn(sq, 4, ALTERNATE));
    Owned same(CreateRectRgn(10, 10, 20, 20));
    EXPECT_TRUE(EqualRgn(square.rgn, same.rgn));
}

TEST(Region, CombinationsAndOffsets) {
    struct Case {
        int mode;
        int complexity;
        RECT box;
        std::initializer_list<Probe> probes;
    };
    // a = (0,0)-(20,20), b = (10,10)-(30,30)
    const Case cases[] = {
        {RGN_OR, COMPLEXREGION, {0, 0, 30, 30}, {{5, 5, true}, {25, 25, true}, {25, 5, false}, {15, 15, true}}},
        {RGN_AND, SIMPLEREGION, {10, 10, 20, 20}, {{5, 5, false}, {15, 15, true}, {25, 25, false}}},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 20, 20}, {{5, 5, true}, {15, 15, false}, {15, 5, true}}},
        {RGN_XOR, COMPLEXREGION, {0, 0, 30, 30}, {{5, 5, true}, {15, 15, false}, {25, 25, true}}},
        {RGN_COPY, SIMPLEREGION, {0, 0, 20, 20}, {{5, 5, true}, {25, 25, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // CombineRgn writes into an existing region, so d starts as an empty one whose shape is
        // replaced.
        Owned a(CreateRectRgn(0, 0, 20, 20)), b(CreateRectRgn(10, 10, 30, 30)), d(CreateRectRgn(0, 0, 0, 0));
        // RGN_AND leaves the single square (10, 10)-(20, 20), hence SIMPLEREGION. RGN_DIFF cuts
        // that square out of a and leaves an L, which is complex but still has the box of a.
        EXPECT_EQ(CombineRgn(d.rgn, a.rgn, b.rgn, c.mode), c.complexity);
        RECT box;
        GetRgnBox(d.rgn, &box);
        EXPECT_EQ(box, c.box);
        ExpectPixels(d.rgn, c.probes);
    }
    // A rectangle minus its inside leaves a ring whose hole passes through.
    Owned ring(CreateRectRgn(0, 0, 100, 50));
    Owned inside(CreateRectRgn(6, 6, 94, 44));
    // The destination is also the first source, so the combination has to work in place.
    CombineRgn(ring.rgn, ring.rgn, inside.rgn, RGN_XOR);
    OffsetRgn(ring.rgn, 10, 20);
    // After the offset the ring spans (10, 20)-(110, 70) and its hole (16, 26)-(104, 64). So x =
    // 15 is the last column of the left side and y = 69 the last row.
    ExpectPixels(ring.rgn, {{10, 20, true}, {60, 45, false}, {15, 45, true}, {60, 69, true}, {60, 70, false}});
    auto rects = RegionFromHandle(ring.rgn)->rects();
    EXPECT_EQ(rects.size(), 4u);  // top band, two sides, bottom band
    // Zero width makes the region empty despite its height. An empty region gives NULLREGION,
    // while a missing box pointer gives ERROR.
    Owned empty(CreateRectRgn(5, 5, 5, 9));
    EXPECT_EQ(GetRgnBox(empty.rgn, nullptr), ERROR);
    RECT box;
    EXPECT_EQ(GetRgnBox(empty.rgn, &box), NULLREGION);
}
