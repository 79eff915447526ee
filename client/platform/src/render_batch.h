// render_batch.h - the CPU side of the vertex batch: vertices, indices and draw calls waiting
// to be handed to OpenGL. Kept free of GL so its flush decisions can be tested on their own.
#pragma once

#include "rlgl.h"

#include <array>
#include <cstdint>
#include <memory>

namespace brasswick::platform {

// One vertex as the vertex array reads it
struct BatchVertex
{
    float x, y, z;
    float u, v;
    unsigned char r, g, b, a;
};
static_assert(sizeof(BatchVertex) == 24, "vertex layout is shared with the vertex array");

enum class Primitive : std::uint8_t
{
    Triangles,
    Lines
};

// A run of indices drawn with one texture in one OpenGL call
struct DrawCall
{
    Primitive primitive;
    unsigned texture;
    int firstIndex;
    int indexCount;
};

class RenderBatch
{
public:
    static constexpr int kMaxVertices = RL_DEFAULT_BATCH_BUFFER_ELEMENTS * 4;
    static constexpr int kMaxIndices = RL_DEFAULT_BATCH_BUFFER_ELEMENTS * 6;
    static constexpr int kMaxDrawCalls = RL_DEFAULT_BATCH_DRAWCALLS;
    using Index = std::uint16_t;
    static_assert(kMaxVertices <= 65536, "indices are 16-bit");

    // Receives the pending contents on every flush that has something to draw
    using Submit = void (*)(const RenderBatch &batch, void *user);

    RenderBatch(Submit submit, void *user);

    // Where the caller writes a primitive's vertices and indices
    struct Slot
    {
        BatchVertex *vertices;
        Index *indices;
        Index base;  // index of vertices[0] within the batch
    };

    // Room for vertexCount vertices and indexCount indices drawn as `primitive` with `texture`.
    // Flushes first when they do not fit or when a new draw call is needed and none is left.
    Slot Reserve(Primitive primitive, unsigned texture, int vertexCount, int indexCount);

    bool Fits(int vertexCount, int indexCount) const
    {
        return vertexCount_ + vertexCount <= kMaxVertices && indexCount_ + indexCount <= kMaxIndices;
    }
    void Flush();  // submit what is pending, then empty
    bool Empty() const { return indexCount_ == 0; }

    const BatchVertex *Vertices() const { return vertices_.get(); }
    int VertexCount() const { return vertexCount_; }
    const Index *Indices() const { return indices_.get(); }
    int IndexCount() const { return indexCount_; }
    const DrawCall *Calls() const { return calls_.data(); }
    int CallCount() const { return callCount_; }

private:
    Submit submit_;
    void *user_;
    std::unique_ptr<BatchVertex[]> vertices_;
    std::unique_ptr<Index[]> indices_;
    std::array<DrawCall, kMaxDrawCalls> calls_{};
    int vertexCount_ = 0;
    int indexCount_ = 0;
    int callCount_ = 0;
};

}  // namespace brasswick::platform
