/**********************************************************************************************
*
*   render_batch.cpp - CPU side of the vertex batch
*
*   Primitives accumulate into one vertex and one index array. Consecutive primitives with the
*   same texture and primitive kind share a draw call; a texture change opens a new one. The
*   batch is submitted when it runs out of vertices, indices or draw calls, or when the owner
*   flushes it (shader, scissor or target change, end of frame).
*
**********************************************************************************************/
#include "render_batch.h"

namespace brasswick::platform {

RenderBatch::RenderBatch(Submit submit, void *user)
    : submit_(submit), user_(user), vertices_(new BatchVertex[kMaxVertices]), indices_(new Index[kMaxIndices])
{
}

RenderBatch::Slot RenderBatch::Reserve(Primitive primitive, unsigned texture, int vertexCount, int indexCount)
{
    if (!Fits(vertexCount, indexCount)) Flush();

    DrawCall *call = (callCount_ > 0) ? &calls_[callCount_ - 1] : nullptr;
    if ((call == nullptr) || (call->primitive != primitive) || (call->texture != texture)) {
        if (callCount_ == kMaxDrawCalls) Flush();
        calls_[callCount_] = DrawCall{ primitive, texture, indexCount_, 0 };
        call = &calls_[callCount_++];
    }

    Slot slot{ vertices_.get() + vertexCount_, indices_.get() + indexCount_, static_cast<Index>(vertexCount_) };
    call->indexCount += indexCount;
    vertexCount_ += vertexCount;
    indexCount_ += indexCount;
    return slot;
}

void RenderBatch::Flush()
{
    if (indexCount_ > 0) submit_(*this, user_);
    vertexCount_ = 0;
    indexCount_ = 0;
    callCount_ = 0;
}

}  // namespace brasswick::platform
