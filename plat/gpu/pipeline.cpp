// Shaders and graphics pipelines with dynamic rendering. Viewport, scissor,
// stencil reference and blend constants are set while drawing.
#include "plat/gpu/vk_device.h"

namespace naomi2::gpu {

namespace {
// The cast has no table behind it, so it holds only while CompareOp keeps Vulkan's numbering:
// less_equal is the fourth name, value 3, and VK_COMPARE_OP_LESS_OR_EQUAL is 3 too. A name
// inserted in the middle would silently change every later comparison.
VkCompareOp vk_compare(CompareOp op) { return VkCompareOp(int(op)); }  // same order
VkStencilOp vk_stencil(StencilOp op) { return VkStencilOp(int(op)); }  // same order

// The enum value is the table index, without a range check, so entries must stay in the order
// BlendFactor declares them: src_alpha is 6 and picks the seventh entry. A new factor needs an
// entry at the same position.
VkBlendFactor vk_blend(BlendFactor f) {
  static constexpr VkBlendFactor table[] = {
      VK_BLEND_FACTOR_ZERO,           VK_BLEND_FACTOR_ONE,
      VK_BLEND_FACTOR_SRC_COLOR,      VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR,
      VK_BLEND_FACTOR_DST_COLOR,      VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR,
      VK_BLEND_FACTOR_SRC_ALPHA,      VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA,
      VK_BLEND_FACTOR_DST_ALPHA,      VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA,
      VK_BLEND_FACTOR_CONSTANT_COLOR, VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR,
  };
  return table[int(f)];
}

VkBlendOp vk_blend_op(BlendOp op) {
  static constexpr VkBlendOp table[] = {VK_BLEND_OP_ADD, VK_BLEND_OP_SUBTRACT, VK_BLEND_OP_REVERSE_SUBTRACT,
                                        VK_BLEND_OP_MIN, VK_BLEND_OP_MAX};
  return table[int(op)];
}

// Indexed by the enum value, like the blend tables. uint1 reaches the shader as an integer, so the
// matching shader input must be an unsigned integer rather than a float.
VkFormat vk_vertex(VertexFormat f) {
  static constexpr VkFormat table[] = {VK_FORMAT_R32_SFLOAT, VK_FORMAT_R32G32_SFLOAT, VK_FORMAT_R32G32B32_SFLOAT,
                                       VK_FORMAT_R32G32B32A32_SFLOAT, VK_FORMAT_R32_UINT};
  return table[int(f)];
}

// Operations and comparison come from the face, but both masks come from the pipeline, so front
// and back always share them. The reference stays zero here because it is dynamic state.
VkStencilOpState vk_face(const StencilFace& f, const PipelineInfo& info) {
  VkStencilOpState s{};
  s.failOp = vk_stencil(f.fail);
  s.passOp = vk_stencil(f.pass);
  s.depthFailOp = vk_stencil(f.depth_fail);
  s.compareOp = vk_compare(f.compare);
  s.compareMask = info.stencil_compare_mask;
  s.writeMask = info.stencil_write_mask;
  return s;
}
}  // namespace

Shader* VulkanDevice::create_shader(const ShaderInfo& info) {
  // SPIR-V is a stream of 32-bit words, so a size such as 1022 bytes is refused before Vulkan sees
  // it. Only format and size are checked here, not the contents.
  if (info.format != shader_spirv || info.size == 0 || info.size % 4 != 0) {
    set_error("shader is not SPIR-V (%zu bytes)", info.size);
    return nullptr;
  }
  auto s = std::make_unique<Shader>();
  s->info = info;
  // The entry name gets its own copy because create_pipeline reads it later, when the caller's
  // string may be gone. The copied info still holds the caller's raw pointers.
  s->entry = info.entry ? info.entry : "main";
  VkShaderModuleCreateInfo ci{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
  ci.codeSize = info.size;
  ci.pCode = static_cast<const uint32_t*>(info.code);
  if (vkCreateShaderModule(device_, &ci, nullptr, &s->module) != VK_SUCCESS) {
    set_error("shader module cannot be made");
    return nullptr;
  }
  // Exactly 8 samplers or 8 storage buffers still pass. The module already exists at this point,
  // so this path has to destroy it by hand; the unique_ptr frees only the struct.
  if (info.samplers > 8 || info.storage_buffers > 8 || info.uniform_buffers > uniform_slots) {
    vkDestroyShaderModule(device_, s->module, nullptr);
    set_error("shader takes too many resources");
    return nullptr;
  }
  return s.release();
}

void VulkanDevice::release_shader(Shader* s) {
  if (!s) return;
  // Pipelines keep what they need; the module is not used after creation.
  vkDestroyShaderModule(device_, s->module, nullptr);
  delete s;
}

// Builds the set layouts, then the pipeline layout, then the pipeline, each needing the one
// before. The shaders must be alive during the call only. On failure it returns null with the
// error set and leaves nothing allocated.
Pipeline* VulkanDevice::create_pipeline(const PipelineInfo& info) {
  if (!info.vertex || !info.fragment) {
    set_error("pipeline without shaders");
    return nullptr;
  }
  // Without clipping the rasterizer state below turns depth clamping on, which Vulkan permits only
  // when that device feature is enabled.
  if (!info.depth_clip && !depth_clamp_) {
    set_error("device cannot clamp depth");
    return nullptr;
  }
  auto p = std::make_unique<Pipeline>();
  p->vertex_samplers = info.vertex->info.samplers;
  p->vertex_storage = info.vertex->info.storage_buffers;
  p->fragment_samplers = info.fragment->info.samplers;
  p->fragment_storage = info.fragment->info.storage_buffers;
  // Own copies of the set layouts so the shaders may go before the pipeline.
  auto copy_layout = [&](const Shader* s, VkShaderStageFlags stage, VkDescriptorSetLayout& out) {
    std::vector<VkDescriptorSetLayoutBinding> b;
    // Samplers take the first bindings and storage buffers follow without a gap: with 2 samplers
    // and 1 storage buffer, bindings 0 and 1 are samplers and 2 is the buffer. A stage with
    // neither still gets an empty layout, which keeps the set numbers fixed.
    for (uint32_t i = 0; i < s->info.samplers + s->info.storage_buffers; i++)
      b.push_back({i, i < s->info.samplers ? VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER : VK_DESCRIPTOR_TYPE_STORAGE_BUFFER,
                   1, stage, nullptr});
    VkDescriptorSetLayoutCreateInfo lci{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    lci.bindingCount = uint32_t(b.size());
    lci.pBindings = b.data();
    return vkCreateDescriptorSetLayout(device_, &lci, nullptr, &out) == VK_SUCCESS;
  };
  // Cleans up after a failure at any step by destroying only the handles made so far. The uniform
  // layouts belong to the device and are left alone, and the struct itself goes with the
  // unique_ptr.
  auto fail = [&](const char* what) {
    if (p->layout) vkDestroyPipelineLayout(device_, p->layout, nullptr);
    if (p->vertex_resources) vkDestroyDescriptorSetLayout(device_, p->vertex_resources, nullptr);
    if (p->fragment_resources) vkDestroyDescriptorSetLayout(device_, p->fragment_resources, nullptr);
    set_error("%s", what);
    return nullptr;
  };
  if (!copy_layout(info.vertex, VK_SHADER_STAGE_VERTEX_BIT, p->vertex_resources) ||
      !copy_layout(info.fragment, VK_SHADER_STAGE_FRAGMENT_BIT, p->fragment_resources))
    return fail("pipeline resources cannot be laid out");
  // The array position is the set number the shaders are compiled against, so this order cannot
  // change. The two uniform layouts are shared by all pipelines of the device.
  VkDescriptorSetLayout sets[4] = {p->vertex_resources, uniform_layouts_[0], p->fragment_resources, uniform_layouts_[1]};
  VkPipelineLayoutCreateInfo lci{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
  lci.setLayoutCount = 4;
  lci.pSetLayouts = sets;
  if (vkCreatePipelineLayout(device_, &lci, nullptr, &p->layout) != VK_SUCCESS) return fail("pipeline layout cannot be made");

  VkPipelineShaderStageCreateInfo stages[2]{};
  stages[0] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, VK_SHADER_STAGE_VERTEX_BIT,
               info.vertex->module, info.vertex->entry.c_str(), nullptr};
  stages[1] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, VK_SHADER_STAGE_FRAGMENT_BIT,
               info.fragment->module, info.fragment->entry.c_str(), nullptr};
  // Attributes find their buffer by the slot number given here, not by the position in this array.
  std::vector<VkVertexInputBindingDescription> bindings;
  for (uint32_t i = 0; i < info.buffer_count; i++)
    bindings.push_back({info.buffers[i].slot, info.buffers[i].pitch,
                        info.buffers[i].step == StepRate::vertex ? VK_VERTEX_INPUT_RATE_VERTEX : VK_VERTEX_INPUT_RATE_INSTANCE});
  std::vector<VkVertexInputAttributeDescription> attributes;
  for (uint32_t i = 0; i < info.attribute_count; i++)
    attributes.push_back({info.attributes[i].location, info.attributes[i].buffer, vk_vertex(info.attributes[i].format),
                          info.attributes[i].offset});
  VkPipelineVertexInputStateCreateInfo vin{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
  vin.vertexBindingDescriptionCount = uint32_t(bindings.size());
  vin.pVertexBindingDescriptions = bindings.data();
  vin.vertexAttributeDescriptionCount = uint32_t(attributes.size());
  vin.pVertexAttributeDescriptions = attributes.data();
  VkPipelineInputAssemblyStateCreateInfo ia{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
  ia.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
  VkPipelineViewportStateCreateInfo vp{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
  vp.viewportCount = 1;
  vp.scissorCount = 1;
  VkPipelineRasterizationStateCreateInfo rs{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
  rs.depthClampEnable = info.depth_clip ? VK_FALSE : VK_TRUE;
  rs.polygonMode = VK_POLYGON_MODE_FILL;
  // Nothing is culled, yet the winding below still matters: it decides whether a triangle uses the
  // front or the back stencil state.
  rs.cullMode = VK_CULL_MODE_NONE;
  rs.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
  rs.lineWidth = 1.0f;
  VkPipelineMultisampleStateCreateInfo ms{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
  ms.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
  VkPipelineDepthStencilStateCreateInfo ds{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
  // Vulkan writes no depth while the depth test is off, so depth_write alone has no effect;
  // writing unconditionally takes depth_test with the compare set to always.
  ds.depthTestEnable = info.depth_test;
  ds.depthWriteEnable = info.depth_write;
  ds.depthCompareOp = vk_compare(info.depth_compare);
  ds.stencilTestEnable = info.stencil_test;
  ds.front = vk_face(info.front, info);
  ds.back = vk_face(info.back, info);
  VkPipelineColorBlendAttachmentState cb{};
  const ColorTargetDesc& c = info.color;
  // With blending off the factors and operations are ignored, but the write mask still applies:
  // 0x7 writes colour and leaves alpha as it was.
  cb.blendEnable = c.blend;
  cb.srcColorBlendFactor = vk_blend(c.src_color);
  cb.dstColorBlendFactor = vk_blend(c.dst_color);
  cb.colorBlendOp = vk_blend_op(c.color_op);
  cb.srcAlphaBlendFactor = vk_blend(c.src_alpha);
  cb.dstAlphaBlendFactor = vk_blend(c.dst_alpha);
  cb.alphaBlendOp = vk_blend_op(c.alpha_op);
  cb.colorWriteMask = c.write_mask & 0xF;  // the same r, g, b, a bits
  VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
  blend.attachmentCount = 1;
  blend.pAttachments = &cb;
  VkDynamicState dyn[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR, VK_DYNAMIC_STATE_STENCIL_REFERENCE,
                          VK_DYNAMIC_STATE_BLEND_CONSTANTS};
  VkPipelineDynamicStateCreateInfo dy{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
  dy.dynamicStateCount = 4;
  dy.pDynamicStates = dyn;
  VkFormat color_format = vk_format(c.format);
  VkFormat depth_format = vk_format(info.depth_format);
  VkPipelineRenderingCreateInfo ri{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
  ri.colorAttachmentCount = 1;
  ri.pColorAttachmentFormats = &color_format;
  // One combined format serves both aspects. VK_FORMAT_UNDEFINED declares that there is no such
  // attachment, and the formats must agree with the render pass the pipeline is used in.
  ri.depthAttachmentFormat = info.has_depth_stencil ? depth_format : VK_FORMAT_UNDEFINED;
  ri.stencilAttachmentFormat = info.has_depth_stencil ? depth_format : VK_FORMAT_UNDEFINED;
  // The rendering info chained here stands in for a render pass object. It and the other state
  // structs are locals that are only pointed to, so they must live until the create call returns.
  VkGraphicsPipelineCreateInfo gci{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO, &ri};
  gci.stageCount = 2;
  gci.pStages = stages;
  gci.pVertexInputState = &vin;
  gci.pInputAssemblyState = &ia;
  gci.pViewportState = &vp;
  gci.pRasterizationState = &rs;
  gci.pMultisampleState = &ms;
  gci.pDepthStencilState = info.has_depth_stencil ? &ds : nullptr;
  gci.pColorBlendState = &blend;
  gci.pDynamicState = &dy;
  gci.layout = p->layout;
  if (VkResult r = vkCreateGraphicsPipelines(device_, VK_NULL_HANDLE, 1, &gci, nullptr, &p->pipeline); r != VK_SUCCESS) {
    p->pipeline = VK_NULL_HANDLE;
    return fail("graphics pipeline cannot be made");
  }
  return p.release();
}

// Submitted commands may still use the pipeline, and Vulkan forbids destroying it then, so
// destruction goes through defer(). The lambda takes over the pointer, and the caller must not use
// it again. The shared uniform layouts are not destroyed.
void VulkanDevice::release_pipeline(Pipeline* p) {
  if (!p) return;
  defer([this, p] {
    vkDestroyPipeline(device_, p->pipeline, nullptr);
    vkDestroyPipelineLayout(device_, p->layout, nullptr);
    vkDestroyDescriptorSetLayout(device_, p->vertex_resources, nullptr);
    vkDestroyDescriptorSetLayout(device_, p->fragment_resources, nullptr);
    delete p;
  });
}

}  // namespace naomi2::gpu
