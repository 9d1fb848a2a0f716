// PPDModel.cpp - reads a PPD with libcups into the compiled PPD's tables, and
// keeps the forbidden flags in step with the installed options.
//
// This is the one source that calls libcups's PPD API, deprecated in 2.4 but
// the PPD API there is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include "PPDModel.h"

#include <cups/ppd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

void PPDFileCloser::operator()(ppd_file_s *ppd) const noexcept { ppdClose(ppd); }

namespace {

// 32767: comparing a table's size with it before each push_back keeps every 1-based index within
// SInt16.
constexpr size_t kMaxIndex = std::numeric_limits<SInt16>::max();

// Builds the tables of one context; each Add... returns false when an index
// would leave the 16-bit range.
class ModelBuilder {
 public:
  explicit ModelBuilder(OpaquePPDContext &context) : context_(context) {}

  // Groups come first, each followed by its subgroups, so group indexes and the UI keywords'
  // Mindex follow PPD order, and PaperDimension and ParamCustomPageSize are appended after them. A
  // false leaves the context partly filled, and the open then reports kPPDFormatErr.
  bool Build()
  {
    ppd_file_t *ppd = context_.ppd.get();
    for (int g = 0; g < ppd->num_groups; g++) {
      if (!AddGroup(ppd->groups[g]))
        return false;
      for (int s = 0; s < ppd->groups[g].num_subgroups; s++)
        if (!AddGroup(ppd->groups[g].subgroups[s]))
          return false;
    }
    return AddPaperDimension() && AddParamCustomPageSize();
  }

 private:
  bool AddGroup(const ppd_group_t &group)
  {
    // The group is numbered even when it holds no options, which keeps group indexes in step with
    // the PPD's groups and subgroups.
    if (context_.groups.size() >= kMaxIndex)
      return false;
    context_.groups.emplace_back(group.text);
    SInt16 groupIndex = static_cast<SInt16>(context_.groups.size());
    // Only keywords of a group named exactly InstallableOptions may later be marked from the
    // printer's installed options.
    bool installable = std::strcmp(group.name, "InstallableOptions") == 0;
    for (int o = 0; o < group.num_options; o++)
      if (!AddUIKeyword(group.options[o], groupIndex, installable))
        return false;
    return true;
  }

  bool AddUIKeyword(const ppd_option_t &option, SInt16 groupIndex, bool installable)
  {
    if (Find(option.keyword) != nullptr)
      return true;  // the first declaration is the one libcups uses
    PPDMainKeyword main;
    main.kind = PPDMainKind::UI;
    main.keyword = option.keyword;
    main.translation = option.text;
    // A translation equal to the keyword counts as none, so mainKeyTranslation is 0 then.
    main.translated = main.translation != main.keyword;
    main.installable = installable;
    main.group = groupIndex;
    // Any ui value other than Boolean and PickMany is reported as PickOne.
    main.pick = option.ui == PPD_UI_BOOLEAN ? kPPDPickBoolean : option.ui == PPD_UI_PICKMANY ? kPPDPickMany
                                                                                            : kPPDPickOne;
    // A keyword "Duplex" has a query when the PPD holds a "?Duplex" attribute.
    std::string query = "?" + main.keyword;
    main.query = ppdFindAttr(context_.ppd.get(), query.c_str(), nullptr) != nullptr;
    for (int c = 0; c < option.num_choices; c++) {
      const ppd_choice_t &choice = option.choices[c];
      PPDOption entry;
      // Option keywords are shared across main keywords: two Boolean keywords both get the one
      // Oindex of "True".
      if (!AddOptionKeyword(choice.choice, entry.key))
        return false;
      entry.translation = choice.text;
      entry.translated = entry.translation != choice.choice;
      entry.code = choice.code != nullptr ? choice.code : "";
      // When no choice matches the default choice, defaultOption stays 0 and no option of a
      // non-installable keyword is chosen.
      if (std::strcmp(choice.choice, option.defchoice) == 0)
        main.defaultOption = entry.key;
      main.options.push_back(std::move(entry));
    }
    return AddMain(std::move(main));
  }

  // The paper sizes that have a PaperDimension, in PPD order; libcups's
  // entry for the custom size (0 x 0) is no paper.
  bool AddPaperDimension()
  {
    ppd_file_t *ppd = context_.ppd.get();
    ppd_option_t *pageSize = ppdFindOption(ppd, "PageSize");
    ppd_attr_t *defaultSize = ppdFindAttr(ppd, "DefaultPaperDimension", nullptr);
    PPDMainKeyword main;
    main.kind = PPDMainKind::PaperDimension;
    main.keyword = main.translation = "PaperDimension";
    for (int i = 0; i < ppd->num_sizes; i++) {
      const ppd_size_t &size = ppd->sizes[i];
      if (size.width <= 0 || size.length <= 0)
        continue;
      PPDOption entry;
      if (!AddOptionKeyword(size.name, entry.key))
        return false;
      ppd_choice_t *choice = pageSize != nullptr ? ppdFindChoice(pageSize, size.name) : nullptr;
      // The paper's translation is that of the PageSize choice of the same name, or the bare name
      // when PageSize has no such choice.
      entry.translation = choice != nullptr ? choice->text : size.name;
      entry.translated = entry.translation != size.name;
      entry.numbers = {size.width, size.length};
      // The default paper comes from DefaultPaperDimension, not from PageSize's default; no match
      // leaves it 0.
      if (defaultSize != nullptr && defaultSize->value != nullptr && std::strcmp(defaultSize->value, size.name) == 0)
        main.defaultOption = entry.key;
      main.options.push_back(std::move(entry));
    }
    // A PPD with no paper simply has no PaperDimension keyword; that is no failure.
    return main.options.empty() || AddMain(std::move(main));
  }

  // The custom page size parameters in their order number, Width and Height
  // first in any valid PPD. Without both of them (or with either malformed)
  // the keyword is left out, so no caller takes another line for them.
  bool AddParamCustomPageSize()
  {
    ppd_file_t *ppd = context_.ppd.get();
    ppd_coption_t *custom = ppdFindCustomOption(ppd, "PageSize");
    struct Param {
      int order;
      std::string name;
      std::vector<double> numbers;
      std::string text;
    };
    std::vector<Param> params;
    for (ppd_attr_t *attr = ppdFindAttr(ppd, "ParamCustomPageSize", nullptr); attr != nullptr;
         attr = ppdFindNextAttr(ppd, "ParamCustomPageSize", nullptr)) {
      int order;
      char type[41];
      double minimum, maximum;
      int consumed = 0;
      // A value such as "1 points 36 1080" gives order 1, the type and both limits; %n records
      // where parsing stopped after trailing spaces, so "1 points 36 1080 x" is skipped for its
      // leftover text, and skipped lines are no error.
      if (attr->value == nullptr ||
          std::sscanf(attr->value, "%d %40s %lf %lf %n", &order, type, &minimum, &maximum, &consumed) != 4 ||
          attr->value[consumed] != '\0')
        continue;
      // libcups accepts no other length unit than points.
      double unit = std::strcmp(type, "points") == 0 ? 1 : 0;
      // A parameter's translation is libcups's text for the custom parameter of that name, else
      // the name itself.
      ppd_cparam_t *param = custom != nullptr ? ppdFindCustomParam(custom, attr->spec) : nullptr;
      params.push_back({order, attr->spec, {double(order), unit, FixedRange(minimum), FixedRange(maximum)},
                        param != nullptr ? param->text : attr->spec});
    }
    // A stable sort keeps PPD order among parameters with equal order numbers.
    std::stable_sort(params.begin(), params.end(), [](const Param &a, const Param &b) { return a.order < b.order; });
    // A missing or misplaced Width or Height only leaves the keyword out; the open still succeeds.
    if (params.size() < 2 || params[0].name != "Width" || params[1].name != "Height")
      return true;

    PPDMainKeyword main;
    main.kind = PPDMainKind::ParamCustomPageSize;
    main.keyword = main.translation = "ParamCustomPageSize";
    for (Param &param : params) {
      PPDOption entry;
      if (!AddOptionKeyword(param.name, entry.key))
        return false;
      entry.translation = param.text;
      entry.translated = entry.translation != param.name;
      entry.numbers = std::move(param.numbers);
      main.options.push_back(std::move(entry));
    }
    return AddMain(std::move(main));
  }

  // A limit beyond what 16.16 fixed point holds (a roll printer's length of
  // 45 m) becomes the nearest value it holds: every size up to that still
  // passes, where failing would lose the whole custom range.
  static double FixedRange(double limit)
  {
    // A limit of 127559 points comes back as 32767.99998, the largest 16.16 value; below, -32768
    // is the bound.
    return std::clamp(limit, -32768.0, 32767.0 + 65535.0 / 65536.0);
  }

  bool AddOptionKeyword(const std::string &keyword, Oindex &index)
  {
    // A keyword seen for the first time gets the table's size after the push_back as its index, so
    // the first is 1; every later use reuses that index.
    auto found = optionIndexes_.find(keyword);
    if (found == optionIndexes_.end()) {
      if (context_.optionKeywords.size() >= kMaxIndex)
        return false;
      context_.optionKeywords.push_back(keyword);
      found = optionIndexes_.emplace(keyword, static_cast<Oindex>(context_.optionKeywords.size())).first;
    }
    index = found->second;
    return true;
  }

  bool AddMain(PPDMainKeyword main)
  {
    // The option count is limited as well, since numOptions and positions are SInt16.
    if (context_.mains.size() >= kMaxIndex || main.options.size() > kMaxIndex)
      return false;
    // The position is taken before push_back, so it equals the new keyword's Mindex minus 1;
    // emplace keeps an earlier entry for the same keyword.
    mainIndexes_.emplace(main.keyword, context_.mains.size());
    context_.mains.push_back(std::move(main));
    return true;
  }

  const PPDMainKeyword *Find(const std::string &keyword) const
  {
    auto found = mainIndexes_.find(keyword);
    return found == mainIndexes_.end() ? nullptr : &context_.mains[found->second];
  }

  OpaquePPDContext &context_;
  std::map<std::string, Oindex> optionIndexes_;
  std::map<std::string, size_t> mainIndexes_;
};

}  // namespace

OSStatus OxaPPDOpenFile(const char *path, PPDContext *context)
{
  if (path == nullptr || context == nullptr)
    return paramErr;
  *context = nullptr;
  // On any failure from here on, made's destructor frees the context and, through PPDFileCloser,
  // libcups's file, while *context stays NULL.
  auto made = std::make_unique<OpaquePPDContext>();
  made->path = path;
  made->ppd.reset(ppdOpenFile(path));
  if (made->ppd == nullptr) {
    int line = 0;
    // ppdLastError tells a file that could not be opened (fnfErr) from a file libcups could not
    // parse (kPPDFormatErr).
    return ppdLastError(&line) == PPD_FILE_OPEN_ERROR ? OSStatus(fnfErr) : OSStatus(kPPDFormatErr);
  }
  if (!ModelBuilder(*made).Build())
    return kPPDFormatErr;
  // An empty map marks only the defaults, so a fresh context already has its chosen and forbidden
  // flags.
  OxaPPDMarkInstalledOptions(made.get(), {});
  *context = made.release();
  return noErr;
}

void OxaPPDMarkInstalledOptions(PPDContext context, const std::map<std::string, std::string> &installed)
{
  ppd_file_t *ppd = context->ppd.get();
  // Going back to the defaults first means options installed by an earlier call do not stay marked
  // when a later map leaves them out.
  ppdMarkDefaults(ppd);
  for (const auto &[keyword, choice] : installed) {
    PPDMainKeyword *main = nullptr;
    for (PPDMainKeyword &candidate : context->mains)
      if (candidate.kind == PPDMainKind::UI && candidate.keyword == keyword)
        main = &candidate;
    ppd_option_t *option = ppdFindOption(ppd, keyword.c_str());
    // An entry is skipped when its keyword is no UI main keyword, lies outside InstallableOptions
    // or names a choice libcups lacks: "Finisher" -> "Bogus" leaves Finisher at its default.
    if (main != nullptr && main->installable && option != nullptr && ppdFindChoice(option, choice.c_str()) != nullptr)
      ppdMarkOption(ppd, keyword.c_str(), choice.c_str());
  }

  ppd_option_t *pageSize = ppdFindOption(ppd, "PageSize");
  for (PPDMainKeyword &main : context->mains) {
    for (PPDOption &option : main.options) {
      // option.key is a 1-based Oindex into the shared table, giving the option keyword that
      // libcups knows the choice by.
      const char *keyword = context->optionKeywords[option.key - 1].c_str();
      switch (main.kind) {
        case PPDMainKind::UI:
          if (main.installable) {
            ppd_choice_t *choice = ppdFindChoice(ppdFindOption(ppd, main.keyword.c_str()), keyword);
            // For an installable keyword, chosen follows libcups's mark, which is the printer's
            // installed choice; other keywords show the PPD's default.
            option.chosen = choice != nullptr && choice->marked;
          } else {
            option.chosen = option.key == main.defaultOption;
          }
          // Forbidden when libcups reports the choice as conflicting with the marked installable
          // options.
          option.forbidden = ppdInstallableConflict(ppd, main.keyword.c_str(), keyword) != 0;
          break;
        case PPDMainKind::PaperDimension:
          // A paper is as available as the page size of that name.
          option.chosen = option.key == main.defaultOption;
          // A paper with no PageSize choice of its name is never forbidden.
          option.forbidden = pageSize != nullptr && ppdFindChoice(pageSize, keyword) != nullptr &&
                             ppdInstallableConflict(ppd, "PageSize", keyword) != 0;
          break;
        case PPDMainKind::ParamCustomPageSize:
          option.chosen = false;
          option.forbidden = false;
          break;
      }
    }
  }
}

#pragma GCC diagnostic pop
