// Flush decisions of the vertex batch, without OpenGL: which primitives share a draw call and
// when the batch is submitted.
#include "render_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using brasswick::platform::DrawCall;
using brasswick::platform::Primitive;
using brasswick::platform::RenderBatch;

namespace {

// What one submit carried: draw calls as "texture:indices" (L for lines) and the vertex count
struct Submitted
{
    std::vector<std::string> calls;
    int vertices;
};

// Passed to RenderBatch as the submit callback with the log as user data; it records one entry per
// submit, formatting each call from the batch's state at that moment.
void Record(const RenderBatch &batch, void *user)
{
    auto *log = static_cast<std::vector<Submitted> *>(user);
    Submitted s{ {}, batch.VertexCount() };
    for (int i = 0; i < batch.CallCount(); i++) {
        const DrawCall &c = batch.Calls()[i];
        s.calls.push_back(((c.primitive == Primitive::Lines) ? "L" : "") + std::to_string(c.texture) + ":" +
                          std::to_string(c.indexCount));
    }
    log->push_back(s);
}

void AddQuad(RenderBatch &batch, unsigned texture)
{
    // A quad takes 4 vertices and 6 indices; every index is set to the slot's base because only
    // counts and grouping matter here.
    RenderBatch::Slot s = batch.Reserve(Primitive::Triangles, texture, 4, 6);
    for (int i = 0; i < 6; i++) s.indices[i] = s.base;
}

struct Step
{
    Primitive primitive;
    unsigned texture;
};

struct GroupingCase
{
    const char *name;
    std::vector<Step> steps;
    std::vector<std::string> expectedCalls;
};

// Printed by name in test listings
void PrintTo(const GroupingCase &c, std::ostream *out)
{
    *out << c.name;
}

class RenderBatchGrouping : public ::testing::TestWithParam<GroupingCase>
{
};

TEST_P(RenderBatchGrouping, RunsOfSameTextureAndPrimitiveShareADrawCall)
{
    std::vector<Submitted> log;
    RenderBatch batch(Record, &log);
    for (const Step &step : GetParam().steps) {
        // Lines take 2 vertices and 2 indices, triangles 3, so the two line steps in
        // lines_after_triangles merge into "L0:4".
        int count = (step.primitive == Primitive::Lines) ? 2 : 3;
        // The returned slot is ignored; no vertex data is written, since only grouping is checked.
        batch.Reserve(step.primitive, step.texture, count, count);
    }
    batch.Flush();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].calls, GetParam().expectedCalls);
}

// back_to_first_texture shows that only adjacent runs merge, and lines_after_triangles shows that
// the same texture still splits when the primitive changes.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderBatchGrouping,
    ::testing::Values(
        GroupingCase{ "same_texture", { { Primitive::Triangles, 1 }, { Primitive::Triangles, 1 } }, { "1:6" } },
        GroupingCase{
            "texture_change", { { Primitive::Triangles, 1 }, { Primitive::Triangles, 2 } }, { "1:3", "2:3" } },
        GroupingCase{ "back_to_first_texture",
                      { { Primitive::Triangles, 1 }, { Primitive::Triangles, 2 }, { Primitive::Triangles, 1 } },
                      { "1:3", "2:3", "1:3" } },
        GroupingCase{ "lines_after_triangles",
                      { { Primitive::Triangles, 0 }, { Primitive::Lines, 0 }, { Primitive::Lines, 0 } },
                      { "0:3", "L0:4" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RenderBatch, EmptyFlushSubmitsNothing)
{
    std::vector<Submitted> log;
    RenderBatch batch(Record, &log);
    batch.Flush();
    EXPECT_TRUE(log.empty());
    // Flushing an empty batch never calls the callback.
    EXPECT_TRUE(batch.Empty());
}

TEST(RenderBatch, FullVertexBufferFlushesBeforeThePrimitiveThatDoesNotFit)
{
    std::vector<Submitted> log;
    RenderBatch batch(Record, &log);
    const int quadsThatFit = RenderBatch::kMaxVertices / 4;
    // All quads use texture 7, so the full batch is a single call of quadsThatFit x 6 indices; the
    // test relies on kMaxVertices being a multiple of 4.
    for (int i = 0; i < quadsThatFit; i++) AddQuad(batch, 7);
    EXPECT_TRUE(log.empty()) << "a batch that is exactly full is not submitted yet";

    AddQuad(batch, 7);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].vertices, RenderBatch::kMaxVertices);
    EXPECT_EQ(log[0].calls, std::vector<std::string>{ "7:" + std::to_string(quadsThatFit * 6) });
    // The quad that did not fit is the only content of the fresh batch: 4 vertices in one call.
    EXPECT_EQ(batch.VertexCount(), 4);
    EXPECT_EQ(batch.CallCount(), 1) << "the overflowing quad starts the next batch with its texture";
}

TEST(RenderBatch, RunningOutOfDrawCallsFlushes)
{
    std::vector<Submitted> log;
    RenderBatch batch(Record, &log);
    // Textures alternate between 1 and 2, so each quad opens its own call, using every call slot;
    // this relies on kMaxDrawCalls x 4 vertices fitting the vertex limit.
    for (int i = 0; i < RenderBatch::kMaxDrawCalls; i++) AddQuad(batch, 1 + i % 2);
    EXPECT_TRUE(log.empty());

    // The texture continues the alternation, so this quad cannot join the last call and needs a
    // new one, which forces the flush.
    AddQuad(batch, 1 + RenderBatch::kMaxDrawCalls % 2);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(static_cast<int>(log[0].calls.size()), RenderBatch::kMaxDrawCalls);
    EXPECT_EQ(batch.CallCount(), 1);
}

TEST(RenderBatch, SlotsAreContiguousAndBasesCountVertices)
{
    std::vector<Submitted> log;
    RenderBatch batch(Record, &log);
    RenderBatch::Slot a = batch.Reserve(Primitive::Triangles, 1, 4, 6);
    RenderBatch::Slot b = batch.Reserve(Primitive::Triangles, 2, 3, 3);
    // Slot a takes vertices 0-3 and indices 0-5, so b starts at vertex 4 and index 6, and b's
    // different texture starts a second call at index 6.
    EXPECT_EQ(a.base, 0);
    EXPECT_EQ(b.base, 4);
    EXPECT_EQ(b.vertices, a.vertices + 4);
    EXPECT_EQ(b.indices, a.indices + 6);
    EXPECT_EQ(batch.Calls()[1].firstIndex, 6);
}

}  // namespace
