// PPDLib.cpp - the compiled PPD's questions: indexes, headers, options,
// translations and invocations, answered from the context's tables.
#include "PPDModel.h"

#include <cstring>
#include <new>

// Maps the 1-based Mindex onto the table, so index 3 reads mains[2]; 0, a negative index or one
// past mains.size() gives NULL, which each query below turns into false, 0 or paramErr.
PPDMainKeyword *OxaPPDMain(PPDContext context, Mindex index)
{
  if (context == nullptr || index < 1 || static_cast<size_t>(index) > context->mains.size())
    return nullptr;
  return &context->mains[index - 1];
}

namespace {

// The option with key optionIndex of the main keyword, or NULL.
PPDOption *FindOption(PPDMainKeyword *main, Oindex optionIndex)
{
  // Options are matched by their Oindex, not their position, so a main keyword answers only for
  // option keywords it declares; a NULL main from OxaPPDMain passes straight through as NULL.
  if (main == nullptr)
    return nullptr;
  for (PPDOption &option : main->options)
    if (option.key == optionIndex)
      return &option;
  return nullptr;
}

// The shared text path of the C entry points: a NULL out gives false, and an allocation failure
// inside the conversion also ends as false instead of an exception leaving a C function.
Boolean CopyText(const std::string &text, Str255 out)
{
  if (out == nullptr)
    return false;
  try {
    return OxaPPDCopyText(text, out);
  } catch (const std::bad_alloc &) {
    return false;
  }
}

}  // namespace

Mindex ppdGetMainIndex(PPDContext context, ConstStr255Param mainKeyword)
{
  if (context == nullptr || mainKeyword == nullptr)
    return 0;
  // The Pascal string's first byte is its length, so "\pDuplex" compares the six bytes after it;
  // the first main keyword equal in every byte, letter case included, wins.
  std::string_view keyword(reinterpret_cast<const char *>(mainKeyword + 1), mainKeyword[0]);
  for (size_t i = 0; i < context->mains.size(); i++)
    if (context->mains[i].keyword == keyword)
      return static_cast<Mindex>(i + 1);
  return 0;
}

SInt16 ppdGetUIKeyType(PPDContext context, Mindex mainIndex)
{
  PPDMainKeyword *main = OxaPPDMain(context, mainIndex);
  return main != nullptr && !main->options.empty() ? kPPDUIKeyType : 0;
}

SInt16 ppdCountUIOptions(PPDContext context, Mindex mainIndex)
{
  PPDMainKeyword *main = OxaPPDMain(context, mainIndex);
  return main != nullptr ? static_cast<SInt16>(main->options.size()) : 0;
}

Boolean ppdGetUIHeader(PPDContext context, Mindex mainIndex, xUIHeader *header)
{
  PPDMainKeyword *main = OxaPPDMain(context, mainIndex);
  if (main == nullptr || header == nullptr)
    return false;
  header->version = 1;
  header->mainKeyIndex = mainIndex;
  header->mainKeyTranslation = main->translated ? 1 : 0;
  header->groupKeyIndex = main->group;
  header->queryInvocation = main->query ? 1 : 0;
  header->defaultOption = main->defaultOption;
  header->pickConstraint = main->pick;
  header->numOptions = static_cast<SInt16>(main->options.size());
  return true;
}

Boolean ppdGetIndUIOption(PPDContext context, Mindex mainIndex, SInt16 position, xUIOption *option)
{
  PPDMainKeyword *main = OxaPPDMain(context, mainIndex);
  // position counts from 0 in the options vector, unlike the Oindex it reports; a record whose
  // version is not 1 is refused before any of its fields is written.
  if (main == nullptr || option == nullptr || option->version != 1 || position < 0 ||
      static_cast<size_t>(position) >= main->options.size())
    return false;
  const PPDOption &entry = main->options[position];
  option->optionKeyIndex = entry.key;
  option->optionTranslation = entry.translated ? 1 : 0;
  option->forbidden = entry.forbidden;
  option->chosen = entry.chosen;
  // Paper and custom-size options always report an invocation, since their numbers are encoded
  // when asked for; a UI option has one only when its PostScript code is not empty.
  option->invocation = main->kind == PPDMainKind::UI ? !entry.code.empty() : 1;
  return true;
}

Boolean ppdGetMainAlias(PPDContext context, Mindex mainIndex, Str255 alias)
{
  PPDMainKeyword *main = OxaPPDMain(context, mainIndex);
  return main != nullptr && CopyText(main->translation, alias);
}

Boolean ppdGetMainString(PPDContext context, Mindex mainIndex, Str255 keyword)
{
  PPDMainKeyword *main = OxaPPDMain(context, mainIndex);
  return main != nullptr && CopyText(main->keyword, keyword);
}

Boolean ppdGetOptionAlias(PPDContext context, Mindex mainIndex, Oindex optionIndex, Str255 alias)
{
  PPDOption *option = FindOption(OxaPPDMain(context, mainIndex), optionIndex);
  return option != nullptr && CopyText(option->translation, alias);
}

Boolean ppdGetOptionString(PPDContext context, Oindex optionIndex, Str255 keyword)
{
  if (context == nullptr || optionIndex < 1 || static_cast<size_t>(optionIndex) > context->optionKeywords.size())
    return false;
  return CopyText(context->optionKeywords[optionIndex - 1], keyword);
}

Boolean ppdGetGroupAlias(PPDContext context, SInt16 groupIndex, Str255 alias)
{
  if (context == nullptr || groupIndex < 1 || static_cast<size_t>(groupIndex) > context->groups.size())
    return false;
  return CopyText(context->groups[groupIndex - 1], alias);
}

OSStatus ppdGetInvocationString(PPDContext context, Mindex mainIndex, Oindex optionIndex, UInt8 *buffer,
                                UInt32 bufferSize)
{
  PPDMainKeyword *main = OxaPPDMain(context, mainIndex);
  PPDOption *option = FindOption(main, optionIndex);
  if (option == nullptr || buffer == nullptr)
    return paramErr;
  try {
    std::string value;
    if (main->kind == PPDMainKind::UI) {
      if (option->code.size() > 255)
        return kPPDBufferTooSmallErr;
      // The length byte comes first: code "save" becomes the 5 bytes 4, 's', 'a', 'v', 'e'; code
      // longer than 255 bytes cannot be counted in one byte and fails above instead of being cut.
      value.assign(1, static_cast<char>(option->code.size()));
      value += option->code;
    } else if (!OxaPPDEncodeFixed(option->numbers, value)) {
      return paramErr;
    }
    // Nothing is cut: a shortened PostScript invocation would be wrong code.
    if (value.size() > bufferSize)
      return kPPDBufferTooSmallErr;
    std::memcpy(buffer, value.data(), value.size());
    return noErr;
  } catch (const std::bad_alloc &) {
    return memFullErr;
  }
}
