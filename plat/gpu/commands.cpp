// Copy and render passes, draws, pushed uniforms and blits. Every image stays
// in the general layout; passes are ordered by full memory barriers, which is
// all a software device needs and stays correct on any other.
#include <cstring>

#include "plat/gpu/vk_device.h"

namespace naomi2::gpu {

namespace {
// Makes all earlier writes visible to everything recorded after it. Both ends of each pass and the
// steps of a blit use it, so no code here tracks which resource was written where.
void full_barrier(CommandBuffer* cb) {
  VkMemoryBarrier2 mb{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
  mb.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  mb.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
  mb.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  mb.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
  VkDependencyInfo di{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
  di.memoryBarrierCount = 1;
  di.pMemoryBarriers = &mb;
  vkCmdPipelineBarrier2(cb->cb, &di);
}

// Evaluated while recording: a copy keeps the backing that was current then, even if current
// changes later.
VkBuffer current(TransferBuffer* tb) { return tb->backings[tb->current]->buffer; }

// Serves both copy directions: t is the side in the transfer buffer, r the side in the texture.
// Row length and image height count texels, not bytes, and 0 means tightly packed. One mip level
// of layer 0 is copied.
VkBufferImageCopy image_copy(const TextureTransfer& t, const TextureRegion& r) {
  VkBufferImageCopy c{};
  c.bufferOffset = t.offset;
  c.bufferRowLength = t.pixels_per_row;
  c.bufferImageHeight = t.rows_per_layer;
  c.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, r.level, 0, 1};
  c.imageOffset = {int32_t(r.x), int32_t(r.y), 0};
  c.imageExtent = {r.w, r.h, 1};
  return c;
}

VkAttachmentLoadOp vk_load(LoadOp op) {
  // Indexed by the enum value, so the entries must stay in the order of LoadOp.
  static constexpr VkAttachmentLoadOp table[] = {VK_ATTACHMENT_LOAD_OP_LOAD, VK_ATTACHMENT_LOAD_OP_CLEAR,
                                                 VK_ATTACHMENT_LOAD_OP_DONT_CARE};
  return table[int(op)];
}

VkAttachmentStoreOp vk_store(StoreOp op) {
  return op == StoreOp::store ? VK_ATTACHMENT_STORE_OP_STORE : VK_ATTACHMENT_STORE_OP_DONT_CARE;
}

// Stage 0 is the vertex shader and 1 the fragment shader, here and in the command buffer's
// per-stage arrays. The bytes are copied to host memory, so the caller's data may go away;
// flush_uniforms writes them to the mapped block at the next draw. Several pushes to one slot
// between draws cost one upload.
void push_uniform(CommandBuffer* cb, int stage, uint32_t slot, const void* data, uint32_t size) {
  if (slot >= uniform_slots || size > uniform_range) {
    set_error("uniform slot %u of %u bytes", slot, size);
    return;
  }
  auto& u = cb->uniforms[stage][slot];
  u.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  cb->uniforms_dirty[stage] = true;
  // One bit per slot: pushing slot 2 sets the bit of value 4, and flush_stale_uniforms rewrites
  // just the slots whose bit is set.
  cb->uniform_stale[stage] |= uint8_t(1u << slot);
}

void bind_uniform_block(CommandBuffer* cb, int stage) {
  // Uniforms use set 1 for vertex and set 3 for fragment; flush_resources uses 0 and 2. One set
  // covers one block and the dynamic offsets, one per slot, pick the data in it, so all slots of a
  // stage must lie in the same block.
  vkCmdBindDescriptorSets(cb->cb, VK_PIPELINE_BIND_POINT_GRAPHICS, cb->pipeline->layout, stage == 0 ? 1 : 3, 1,
                          &cb->blocks[cb->uniform_block[stage]].sets[stage], uniform_slots,
                          cb->uniform_offsets[stage].data());
}

// Writes only the slots pushed since the last write, when they fit in the
// block that holds the others: a draw that changes one small slot does not
// copy the large ones again.
bool flush_stale_uniforms(CommandBuffer* cb, int stage) {
  // A reset sets 0xF, when no slot has been written yet; the full write in flush_uniforms then
  // takes over.
  if (cb->uniform_stale[stage] == 0xF) return false;
  VulkanDevice* dev = cb->dev;
  for (uint32_t i = 0; i < uniform_slots; i++) {
    if (!(cb->uniform_stale[stage] & (1u << i))) continue;
    auto& u = cb->uniforms[stage][i];
    uint32_t block, offset;
    // An empty slot still gets 1 byte, so that it has a valid offset for the bind.
    if (!dev->uniform_space(cb, u.empty() ? 1 : uint32_t(u.size()), block, offset)) return false;
    if (block != cb->uniform_block[stage]) return false;  // the others are in the old block
    if (!u.empty()) std::memcpy(static_cast<uint8_t*>(cb->blocks[block].mem.mapped) + offset, u.data(), u.size());
    cb->uniform_offsets[stage][i] = offset;
    cb->uniform_stale[stage] &= uint8_t(~(1u << i));
  }
  return true;
}

// Writes the stage's uniform slots into the ring, all in one block.
bool flush_uniforms(CommandBuffer* cb, int stage) {
  if (!cb->uniforms_dirty[stage]) return true;
  // After a pipeline change alone no slot is stale, so this succeeds without copying and the old
  // offsets are bound again with the new layout.
  if (flush_stale_uniforms(cb, stage)) {
    cb->uniforms_dirty[stage] = false;
    bind_uniform_block(cb, stage);
    return true;
  }
  VulkanDevice* dev = cb->dev;
  // The second attempt is for slots that straddle two blocks. If slots 0 and 1 fit in block 0 and
  // slot 2 opens block 1, the first attempt stops there and the second writes from slot 0 again,
  // into block 1 behind the space already taken. What was written to block 0 lies idle until the
  // command buffer is reset.
  for (int attempt = 0; attempt < 2; attempt++) {
    bool moved = false;
    uint32_t first_block = ~0u;
    for (uint32_t i = 0; i < uniform_slots; i++) {
      auto& u = cb->uniforms[stage][i];
      uint32_t block, offset;
      if (!dev->uniform_space(cb, u.empty() ? 1 : uint32_t(u.size()), block, offset)) return false;
      if (first_block == ~0u) first_block = block;
      if (block != first_block) {
        moved = true;
        break;
      }
      if (!u.empty()) std::memcpy(static_cast<uint8_t*>(cb->blocks[block].mem.mapped) + offset, u.data(), u.size());
      cb->uniform_offsets[stage][i] = offset;
    }
    if (!moved) {
      cb->uniform_block[stage] = first_block;
      cb->uniforms_dirty[stage] = false;
      cb->uniform_stale[stage] = 0;
      bind_uniform_block(cb, stage);
      return true;
    }
  }
  return false;
}

bool flush_resources(CommandBuffer* cb, int stage) {
  if (!cb->resources_dirty[stage]) return true;
  Pipeline* p = cb->pipeline;
  uint32_t samplers = stage == 0 ? p->vertex_samplers : p->fragment_samplers;
  uint32_t storage = stage == 0 ? p->vertex_storage : p->fragment_storage;
  VkDescriptorSetLayout layout = stage == 0 ? p->vertex_resources : p->fragment_resources;
  // A fresh set is taken for each change, since draws already recorded still refer to the previous
  // one and it must not be rewritten under them.
  VkDescriptorSet set = cb->dev->allocate_set(cb, layout);
  if (!set) return false;
  // The write entries point into these two arrays, which must therefore live until
  // vkUpdateDescriptorSets. Samplers are numbered first: with 2 samplers and 1 storage buffer,
  // binding 2 is storage slot 0.
  VkDescriptorImageInfo images[8];
  VkDescriptorBufferInfo buffers[8];
  VkWriteDescriptorSet w[16]{};
  for (uint32_t i = 0; i < samplers + storage; i++) {
    w[i].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    w[i].dstSet = set;
    w[i].dstBinding = i;
    w[i].descriptorCount = 1;
    if (i < samplers) {
      const TextureSamplerBinding& b = cb->samplers[stage][i];
      if (!b.texture || !b.sampler) {
        set_error("sampler %u not bound", i);
        return false;
      }
      images[i] = {b.sampler->sampler, b.texture->view, VK_IMAGE_LAYOUT_GENERAL};
      w[i].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
      w[i].pImageInfo = &images[i];
    } else {
      Buffer* b = cb->storage[stage][i - samplers];
      if (!b) {
        set_error("storage buffer %u not bound", i - samplers);
        return false;
      }
      buffers[i - samplers] = {b->buffer, 0, VK_WHOLE_SIZE};
      w[i].descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
      w[i].pBufferInfo = &buffers[i - samplers];
    }
  }
  vkUpdateDescriptorSets(cb->dev->vk(), samplers + storage, w, 0, nullptr);
  vkCmdBindDescriptorSets(cb->cb, VK_PIPELINE_BIND_POINT_GRAPHICS, p->layout, stage == 0 ? 0 : 2, 1, &set, 0, nullptr);
  cb->resources_dirty[stage] = false;
  return true;
}

// Runs before each draw and binds only what is marked dirty. The pipeline is checked first because
// the flush functions read its layout and resource counts. The first failure stops the chain and
// the draw is skipped.
bool ready_to_draw(CommandBuffer* cb) {
  if (!cb->pipeline) {
    set_error("draw without a pipeline");
    return false;
  }
  return flush_resources(cb, 0) && flush_resources(cb, 1) && flush_uniforms(cb, 0) && flush_uniforms(cb, 1);
}
}  // namespace

// The returned pass is a member of the command buffer, not an allocation: the caller does not free
// it, and a second begin gives the same object.
CopyPass* begin_copy_pass(CommandBuffer* cb) {
  full_barrier(cb);
  cb->in_pass = true;
  cb->copy_pass.cb = cb;
  return &cb->copy_pass;
}

void upload_to_buffer(CopyPass* pass, const TransferLocation& src, const BufferRegion& dst, bool) {
  // GPU memory needs no cycling here: the barriers order this copy after
  // earlier reads of the same buffer.
  CommandBuffer* cb = pass->cb;
  cb->dev->touch(cb, src.buffer);
  // The destination region sets the length here; in download_from_buffer the source region does.
  VkBufferCopy c{src.offset, dst.offset, dst.size};
  vkCmdCopyBuffer(cb->cb, current(src.buffer), dst.buffer->buffer, 1, &c);
}

void upload_to_texture(CopyPass* pass, const TextureTransfer& src, const TextureRegion& dst, bool) {
  CommandBuffer* cb = pass->cb;
  cb->dev->touch(cb, src.buffer);
  VkBufferImageCopy c = image_copy(src, dst);
  vkCmdCopyBufferToImage(cb->cb, current(src.buffer), dst.texture->image, VK_IMAGE_LAYOUT_GENERAL, 1, &c);
}

void download_from_texture(CopyPass* pass, const TextureRegion& src, const TextureTransfer& dst) {
  CommandBuffer* cb = pass->cb;
  cb->dev->touch(cb, dst.buffer);
  VkBufferImageCopy c = image_copy(dst, src);
  vkCmdCopyImageToBuffer(cb->cb, src.texture->image, VK_IMAGE_LAYOUT_GENERAL, current(dst.buffer), 1, &c);
}

void download_from_buffer(CopyPass* pass, const BufferRegion& src, const TransferLocation& dst) {
  CommandBuffer* cb = pass->cb;
  cb->dev->touch(cb, dst.buffer);
  VkBufferCopy c{src.offset, dst.offset, src.size};
  vkCmdCopyBuffer(cb->cb, src.buffer->buffer, current(dst.buffer), 1, &c);
}

void end_copy_pass(CopyPass* pass) {
  full_barrier(pass->cb);
  pass->cb->in_pass = false;
}

// Uses dynamic rendering, so no render pass or framebuffer object is made. The area comes from the
// colour targets, the last one winning, or from the depth texture when there are none. Viewport
// and scissor start out covering that area.
RenderPass* begin_render_pass(CommandBuffer* cb, const ColorTarget* colors, uint32_t color_count,
                              const DepthStencilTarget* depth) {
  full_barrier(cb);
  VkRenderingAttachmentInfo ca[4]{};
  uint32_t w = 0, h = 0;
  for (uint32_t i = 0; i < color_count && i < 4; i++) {
    ca[i].sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
    ca[i].imageView = colors[i].texture->view;
    ca[i].imageLayout = VK_IMAGE_LAYOUT_GENERAL;
    ca[i].loadOp = vk_load(colors[i].load);
    ca[i].storeOp = vk_store(colors[i].store);
    std::memcpy(ca[i].clearValue.color.float32, colors[i].clear, sizeof colors[i].clear);
    w = colors[i].texture->info.width;
    h = colors[i].texture->info.height;
  }
  VkRenderingAttachmentInfo da{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
  VkRenderingAttachmentInfo sa{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
  if (depth) {
    da.imageView = sa.imageView = depth->texture->view;
    da.imageLayout = sa.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
    da.loadOp = vk_load(depth->load);
    da.storeOp = vk_store(depth->store);
    sa.loadOp = vk_load(depth->stencil_load);
    sa.storeOp = vk_store(depth->stencil_store);
    da.clearValue.depthStencil = {depth->clear_depth, depth->clear_stencil};
    sa.clearValue.depthStencil = da.clearValue.depthStencil;
    if (!color_count) {
      w = depth->texture->info.width;
      h = depth->texture->info.height;
    }
  }
  VkRenderingInfo ri{VK_STRUCTURE_TYPE_RENDERING_INFO};
  ri.renderArea = {{0, 0}, {w, h}};
  ri.layerCount = 1;
  ri.colorAttachmentCount = color_count;
  ri.pColorAttachments = ca;
  ri.pDepthAttachment = depth ? &da : nullptr;
  ri.pStencilAttachment = depth ? &sa : nullptr;
  vkCmdBeginRendering(cb->cb, &ri);
  cb->in_pass = true;
  // Forgets the pipeline, so that binding the same one again in this pass is not skipped.
  cb->pipeline = nullptr;
  cb->render_pass.cb = cb;
  RenderPass* pass = &cb->render_pass;
  set_viewport(pass, 0, 0, float(w), float(h));
  set_scissor(pass, {0, 0, int32_t(w), int32_t(h)});
  return pass;
}

void set_viewport(RenderPass* pass, float x, float y, float w, float h) {
  // Flipped, so that clip-space y grows upwards as the shaders expect on
  // every GPU interface; the framebuffer's row 0 stays at the top.
  VkViewport v{x, y + h, w, -h, 0.0f, 1.0f};
  // With y 0 and h 480 the origin is 480 and the height -480: clip-space y 1 lands on row 0 and y
  // -1 on row 480.
  vkCmdSetViewport(pass->cb->cb, 0, 1, &v);
}

void set_scissor(RenderPass* pass, const Rect& r) {
  VkRect2D s{{std::max(r.x, 0), std::max(r.y, 0)}, {uint32_t(std::max(r.w, 0)), uint32_t(std::max(r.h, 0))}};
  vkCmdSetScissor(pass->cb->cb, 0, 1, &s);
}

void bind_pipeline(RenderPass* pass, Pipeline* p) {
  CommandBuffer* cb = pass->cb;
  // A null pipeline leaves the current one bound, and binding the same one again records nothing.
  if (!p || cb->pipeline == p) return;
  vkCmdBindPipeline(cb->cb, VK_PIPELINE_BIND_POINT_GRAPHICS, p->pipeline);
  cb->pipeline = p;
  // Sets bound under another pipeline layout may no longer hold, so all four are bound again at
  // the next draw.
  cb->uniforms_dirty[0] = cb->uniforms_dirty[1] = true;
  cb->resources_dirty[0] = cb->resources_dirty[1] = true;
}

void bind_vertex_buffers(RenderPass* pass, uint32_t first, const BufferBinding* b, uint32_t count) {
  VkBuffer buffers[8];
  VkDeviceSize offsets[8];
  for (uint32_t i = 0; i < count && i < 8; i++) {
    buffers[i] = b[i].buffer->buffer;
    offsets[i] = b[i].offset;
  }
  vkCmdBindVertexBuffers(pass->cb->cb, first, std::min(count, 8u), buffers, offsets);
}

void bind_index_buffer(RenderPass* pass, const BufferBinding& b, IndexSize size) {
  vkCmdBindIndexBuffer(pass->cb->cb, b.buffer->buffer, b.offset,
                       size == IndexSize::u32 ? VK_INDEX_TYPE_UINT32 : VK_INDEX_TYPE_UINT16);
}

void bind_vertex_storage_buffers(RenderPass* pass, uint32_t first, Buffer* const* buffers, uint32_t count) {
  CommandBuffer* cb = pass->cb;
  for (uint32_t i = 0; i < count && first + i < 8; i++) cb->storage[0][first + i] = buffers[i];
  cb->resources_dirty[0] = true;
}

void bind_fragment_samplers(RenderPass* pass, uint32_t first, const TextureSamplerBinding* b, uint32_t count) {
  CommandBuffer* cb = pass->cb;
  bool same = true;
  for (uint32_t i = 0; i < count && first + i < 8; i++) {
    auto& slot = cb->samplers[1][first + i];
    // Compared before the slot is overwritten: binding the same pairs again costs no new
    // descriptor set at the next draw.
    same = same && slot.texture == b[i].texture && slot.sampler == b[i].sampler;
    slot = b[i];
  }
  if (!same) cb->resources_dirty[1] = true;
}

void set_stencil_reference(RenderPass* pass, uint8_t reference) {
  vkCmdSetStencilReference(pass->cb->cb, VK_STENCIL_FACE_FRONT_AND_BACK, reference);
}

void set_blend_constants(RenderPass* pass, const float rgba[4]) { vkCmdSetBlendConstants(pass->cb->cb, rgba); }

void draw_indexed(RenderPass* pass, uint32_t indices, uint32_t instances, uint32_t first_index, int32_t vertex_offset,
                  uint32_t first_instance) {
  if (ready_to_draw(pass->cb))
    vkCmdDrawIndexed(pass->cb->cb, indices, instances, first_index, vertex_offset, first_instance);
}

void draw(RenderPass* pass, uint32_t vertices, uint32_t instances, uint32_t first_vertex, uint32_t first_instance) {
  if (ready_to_draw(pass->cb)) vkCmdDraw(pass->cb->cb, vertices, instances, first_vertex, first_instance);
}

void end_render_pass(RenderPass* pass) {
  vkCmdEndRendering(pass->cb->cb);
  full_barrier(pass->cb);
  pass->cb->in_pass = false;
  // A draw before the next bind_pipeline is refused, while pushed uniforms and bound resources
  // stay in the command buffer.
  pass->cb->pipeline = nullptr;
}

// Uniforms belong to the command buffer, not to a pass: a pushed value holds across passes until
// it is pushed again.
void push_vertex_uniform(CommandBuffer* cb, uint32_t slot, const void* data, uint32_t size) {
  push_uniform(cb, 0, slot, data, size);
}

void push_fragment_uniform(CommandBuffer* cb, uint32_t slot, const void* data, uint32_t size) {
  push_uniform(cb, 1, slot, data, size);
}

// Must be recorded outside a render pass, since Vulkan allows neither the image clear nor the blit
// within one. Differing sizes scale the picture: 320x240 into 640x480 doubles it.
void blit_texture(CommandBuffer* cb, const BlitInfo& info) {
  full_barrier(cb);
  const TextureRegion& s = info.source;
  const TextureRegion& d = info.destination;
  // Clears the whole mip level, also outside the destination rectangle.
  if (info.load == LoadOp::clear) {
    VkClearColorValue c;
    std::memcpy(c.float32, info.clear, sizeof info.clear);
    VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, d.level, 1, 0, 1};
    vkCmdClearColorImage(cb->cb, d.texture->image, VK_IMAGE_LAYOUT_GENERAL, &c, 1, &range);
    // Clear and blit write the same image, so the blit must wait for the clear.
    full_barrier(cb);
  }
  if (s.w && s.h && d.w && d.h) {
    VkImageBlit b{};
    b.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, s.level, 0, 1};
    b.srcOffsets[0] = {int32_t(s.x), int32_t(s.y), 0};
    // The second corner is exclusive: x 10 and w 20 give 10 and 30, covering pixels 10 to 29.
    b.srcOffsets[1] = {int32_t(s.x + s.w), int32_t(s.y + s.h), 1};
    b.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, d.level, 0, 1};
    b.dstOffsets[0] = {int32_t(d.x), int32_t(d.y), 0};
    b.dstOffsets[1] = {int32_t(d.x + d.w), int32_t(d.y + d.h), 1};
    vkCmdBlitImage(cb->cb, s.texture->image, VK_IMAGE_LAYOUT_GENERAL, d.texture->image, VK_IMAGE_LAYOUT_GENERAL, 1, &b,
                   info.linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST);
  }
  full_barrier(cb);
}

}  // namespace naomi2::gpu
