// One converter's surroundings without a window: the settings, a status list
// in memory, a new-message prompt of the test's choosing, the code converter,
// and the context that ties them together. A test sets context.inputFile and
// context.outputFile (and anything else it varies) before calling a converter.
#pragma once

#include <utility>

#include "encoding/sjisconv.h"
#include "run/conversion_context.h"
#include "run/new_message_prompt.h"
#include "run/settings.h"
#include "run/status_list.h"

namespace lw::testing {

template <typename Prompt>
struct ConverterRig {
  template <typename... PromptArgs>
  explicit ConverterRig(PromptArgs&&... promptArgs) : prompt(std::forward<PromptArgs>(promptArgs)...) {}
  ConverterRig(const ConverterRig&) = delete;
  ConverterRig& operator=(const ConverterRig&) = delete;

  Settings settings;
  MemoryStatusList status;
  Prompt prompt;
  TAutoSjisConv sjisConv;
  ConversionContext context{{settings, status, prompt, sjisConv}};
};

}  // namespace lw::testing
