// The control matrix played: a machine root of a shard set up, the cases
// of its sheets surveyed and made as a person makes them, each printed and
// compared with the untouched job; the later moments, the sheets shown
// again, Cancel and Restore Defaults (Matrix).
#pragma once

#include "tests/journeys/control_matrix_cases.h"

namespace control_matrix_test {

class Matrix {
  public:
    Matrix(const Shard& shard, const zelp::test::TempMachine& machine)
        : shard_(shard), machine_(machine), printer_(zelp::road_test::PrinterName(shard.sample)),
          nodes_(ReadNodes(DescriptionPath(shard.sample))),
          rules_(ReadRules(DescriptionPath(shard.sample))),
          keywords_(ReadOptionKeywords(DescriptionPath(shard.sample))) {
        for (const OptionValue& v : ValueMaps()) {
            if (v.list != 1)
                continue;
            radios_.emplace(v.option, std::make_pair(v.item, v.value));
            optionOf_.emplace(std::make_pair(v.item, v.value), v.option);
            if (v.item == kPresetItem)
                presetEntries_[v.value] = v.option;
        }
    }

    zelp::test::HostResult Run(const std::vector<std::string>& args) const {
        return session_.Run(args);
    }
    std::string Path(const std::string& leaf) const { return machine_.root() + "/c/" + leaf; }

    // Printer added, the application's default device mode, the untouched
    // job; the machine as it then is is what every case starts from.  A
    // printer that talks back (talksBack) is asked for its installed
    // options by the Setup page's Options...; no device answers it until a
    // later change attaches one (AddAnswers).
    bool SetUp(Language language, bool talksBack = false) {
        std::string why;
        EXPECT_TRUE(zelp::platform::InstallPropertySheetHost(machine_.root(), &why)) << why;
        const char* dir = shard_.sample == Sample::kMono ? "/data/sample" : "/data/sample-color";
        std::vector<std::string> add = {"printer",
                                        "add",
                                        printer_,
                                        "--driver-dir",
                                        std::string(ZELP_SOURCE_DIR) + dir,
                                        "--libs",
                                        ZELP_BINARY_DIR "/lib"};
        if (talksBack)
            add.push_back("--bidi");
        talksBack_ = talksBack;
        zelp::test::HostResult r = Run(add);
        EXPECT_EQ(r.status, 0) << r.both();
        if (shard_.units) {
            std::vector<std::string> set = {"device", "set", printer_};
            set.insert(set.end(), std::begin(kUnits), std::end(kUnits));
            r = Run(set);
            EXPECT_EQ(r.status, 0) << r.both();
        }
        if (language == Language::kJapanese) {
            // The Japanese machine gave the printer A4: it gets the English
            // machine's Letter, so that only the sheets' language differs.
            r = Run({"devmode", printer_, "--set", "dmPaperSize=LETTER"});
            EXPECT_EQ(r.status, 0) << r.both();
        }
        r = Run({"docprops", printer_, "--out", Path("app.dm")});
        EXPECT_EQ(r.status, 0) << r.both();
        for (const char* picture : kPictureFiles)
            zelp::test::WriteHostFile(Path(picture), BitmapFile(2, 2));
        for (const char* overlay : kOverlayFiles)
            zelp::test::WriteHostFile(Path(overlay), "overlay");
        if (shard_.device) {
            base_ = Print("");
        } else {
            zelp::test::WriteHostFile(Path("step.txt"), "ok\n");
            r = Run({"sheet", "document", printer_, "--in", Path("app.dm"), "--script",
                     Path("step.txt"), "--out", Path("out.dm")});
            EXPECT_NE(r.out.find("result 1 (OK)"), std::string::npos) << r.both();
            base_ = Print(Path("out.dm"));
        }
        zelp::test::WriteHostFile(Path("step.txt"), "cancel\n");
        r = Run({"sheet", shard_.device ? "device" : "document", printer_, "--script",
                 Path("step.txt")});
        constexpr std::string_view kOffered = "pages offered:";
        const std::size_t offered = r.out.find(kOffered);
        if (offered == std::string::npos) {
            ADD_FAILURE() << r.both();
            return false;
        }
        const std::size_t from = offered + kOffered.size();
        std::istringstream pages(r.out.substr(from, r.out.find('\n', from) - from));
        for (std::string word; pages >> word;) {
            if (std::isdigit(static_cast<unsigned char>(word[0])) != 0)
                offered_.push_back(std::atoi(word.c_str()));
        }
        if (!shard_.device)
            ReadPapers();
        snapshot_.Take(machine_.root());
        if (!shard_.device)
            printed_[zelp::test::ReadHostFile(Path("out.dm"))] = base_;
        return !base_.bytes.empty() && !offered_.empty();
    }

    const std::vector<int>& Offered() const { return offered_; }

    // The cases of every page of the sheet, and of the dialogs their
    // buttons open (each dialog played from the first page that opens it).
    // A control hidden or greyed on a fresh sheet by rules of the
    // description is played with those rules lifted (LiftOf); a button
    // greyed so opens its dialog once they are.
    std::vector<Case> Cases() {
        std::vector<Case> cases;
        for (const int page : offered_)
            pageControls_.push_back(PageControls(page));
        for (int index = 0; index < static_cast<int>(offered_.size()); ++index) {
            const int page = offered_[index];
            const std::vector<Control>& controls = pageControls_[std::size_t(index)];
            const Surveyed fresh = Survey(index, "", "", false);
            AddCases(controls, fresh, std::to_string(page), "", index, cases);
            AddLiftedEntries(controls, nullptr, fresh, std::to_string(page), index, nullptr, Lift{},
                             cases);
            AddLiftedCases(controls, std::to_string(page), index, nullptr, cases);
            if (shard_.device)
                continue;
            for (const Control& c : controls) {
                if (!kButtons.contains(c.kind) || kInPlaceButtons.contains(c.id))
                    continue;
                Lift lift;
                if (!OpensDialog(c)) {
                    lift = LiftOf(c, std::to_string(page), index, nullptr, Lift{});
                    if (!lift.possible)
                        continue;
                }
                const Surveyed seen =
                    Survey(index, lift.before, lift.onPage + ButtonStep(c.id), true);
                if (seen.dialog == 0 ||
                    std::find(dialogs_.begin(), dialogs_.end(), seen.dialog) != dialogs_.end())
                    continue;
                dialogs_.push_back(seen.dialog);
                const std::size_t first = cases.size();
                const DialogSetUp* setUp = SetUpOf(seen.dialog);
                const std::string opener =
                    (setUp == nullptr ? "" : setUp->before) + lift.onPage + ButtonStep(c.id);
                const std::string where = std::to_string(page) + "/" + std::to_string(seen.dialog);
                dialogControls_[opener] = PageControls(seen.dialog);
                dialogLists_.push_back(dialogControls_[opener]);
                AddCases(dialogControls_[opener], seen, where, opener, index, cases);
                for (std::size_t k = first; k < cases.size(); ++k) {
                    cases[k].before = lift.before;
                    cases[k].lifted = lift.possible;
                    cases[k].liftedSettings = lift.settings;
                    cases[k].liftHow = lift.how;
                }
                Opening opening{opener, setUp == nullptr ? "" : setUp->before, ButtonStep(c.id),
                                lift};
                AddLiftedEntries(dialogControls_[opener], nullptr, seen, where, index, &opening,
                                 lift, cases);
                AddLiftedCases(dialogControls_[opener], where, index, &opening, cases);
                for (std::size_t k = first; setUp != nullptr && k < cases.size(); ++k) {
                    cases[k].dialog = seen.dialog;
                    if (cases[k].control != setUp->insideControl)
                        cases[k].inside = setUp->inside;
                    cases[k].after = setUp->after;
                    ChapterLines(cases[k]);
                }
            }
        }
        RegisterPlaces(cases);
        return cases;
    }

    // A list of places that keep settings (the user qualities): its
    // entries send no command of their own, and a button the same rule
    // greys beside it (Edit...) opens the dialog that keeps settings in
    // the place picked.  A place prints what it keeps, and an empty one
    // keeps the settings of the moment: so each entry's case registers a
    // quality first, as a person does: the place picked, the button
    // clicked, in its dialog the first entry other than the one shown of
    // its first list whose choice sends a command, the dialog's OK.  The
    // job must carry that choice, and the sheet show the place picked.
    void RegisterPlaces(std::vector<Case>& cases) {
        for (Case& c : cases) {
            if (!c.lifted || c.current || c.shownEntry == kNoEntry || !c.lines.empty() ||
                c.page < 0 || c.page >= static_cast<int>(pageControls_.size()))
                continue;
            const int button = PlaceButton(c);
            if (button == 0)
                continue;
            const std::string picked = c.steps + ButtonStep(button);
            const Surveyed seen = Survey(c.page, c.before, c.enable + picked, false);
            const std::regex shown(R"re(\n(?:dialog|sheet page) (\d+) \S+ shown)re");
            std::smatch m;
            if (!std::regex_search(seen.dump, m, shown)) {
                unlifted.push_back(c.key + ": button " + std::to_string(button) +
                                   " opens no dialog to keep a place's settings");
                continue;
            }
            std::string step;
            for (const Control& d : PageControls(std::stoi(m[1].str()))) {
                const Setting* s = d.item >= 0 ? SettingOf(d.item) : nullptr;
                const auto entries = seen.entries.find(d.id);
                if (!step.empty() || s == nullptr || !kListKinds.contains(d.kind) ||
                    entries == seen.entries.end())
                    continue;
                const long selected = seen.selected.contains(d.id) ? seen.selected.at(d.id) : -1;
                for (std::size_t at = 0; at < entries->second.size() && step.empty(); ++at) {
                    const long data = entries->second[at];
                    const auto ch =
                        std::find_if(s->choices.begin(), s->choices.end(), [&](const Choice& o) {
                            return EntryOf(d.item, o.value) == data;
                        });
                    if (static_cast<long>(at) == selected || ch == s->choices.end() ||
                        OptionLines(s->node, ch->symbol).empty())
                        continue;
                    step = "select " + std::to_string(d.id) + " " + std::to_string(data) + "\nok\n";
                    c.lines = OptionLines(s->node, ch->symbol);
                    c.word += kKeptWith + s->name + "=" + ch->keyword;
                }
            }
            if (step.empty()) {
                unlifted.push_back(c.key + ": the dialog of button " + std::to_string(button) +
                                   " offers no choice that sends a command");
                continue;
            }
            c.steps = picked + step;
            if (!c.picked.empty())
                c.picked += ButtonStep(button) + step;
        }
    }

    // The button on a list's page that the rule greying the list greys too
    // (0 when none).
    int PlaceButton(const Case& c) const {
        const auto list = rules_.exclusive.find(c.node);
        if (list == rules_.exclusive.end() || list->second.hidden.empty())
            return 0;
        for (const Control& b : pageControls_[std::size_t(c.page)]) {
            const auto row = rules_.exclusive.find(b.symbol);
            if (kButtons.contains(b.kind) && !kInPlaceButtons.contains(b.id) &&
                row != rules_.exclusive.end() && row->second.hidden == list->second.hidden)
                return b.id;
        }
        return 0;
    }

    // The steps that lift the rules hiding or greying a control: each
    // setting their negations need given through a control in sight, in
    // the control's dialog, on the page that shows it (or opens its dialog)
    // or on another page, as a person turns it on.
    struct Lift {
        bool possible = false;
        std::string before; // on other pages, first
        std::string onPage; // on the control's page (before its dialog's button)
        std::string inDialog;
        std::set<int> settings;
        std::string how;
    };
    // A dialog as its cases open it: its opener, the set-up steps before
    // them, its button, and what lifts the button's rules.
    struct Opening {
        std::string opener, setUp, button;
        Lift lift;
    };

    Lift LiftOf(const Control& c, const std::string& where, int page,
                const std::vector<Control>* dialog, const Lift& from) {
        const Setting* s = c.item >= 0 ? SettingOf(c.item) : nullptr;
        std::string option;
        if (s != nullptr && c.kind == kRadio && radios_.contains(c.id))
            for (const Choice& ch : s->choices)
                if (ch.value == radios_.at(c.id).second)
                    option = ch.symbol;
        const std::string name = where + " " + std::to_string(c.id) + " " + c.symbol;
        const std::vector<std::string> judges =
            RulesOverControl(rules_, c.symbol, s != nullptr ? s->node : "", option);
        return LiftBy(judges, s, name, page, dialog, from, unlifted);
    }

    // The steps that lift rules (Judges) over a control of setting own, or
    // over an entry of its list, from the state from: each setting their
    // negations need given through a control in sight.  Not possible (with
    // the reason, after name, into refusals) when a rule asks more than
    // settings' values, or no control in sight gives one.
    Lift LiftBy(const std::vector<std::string>& judges, const Setting* own, const std::string& name,
                int page, const std::vector<Control>* dialog, const Lift& from,
                std::vector<std::string>& refusals) {
        Lift lift = from;
        std::vector<Need> needs;
        std::string refused;
        if (judges.empty()) {
            refusals.push_back(name + ": no rule of the description hides or greys it");
            return {};
        }
        if (!LiftingNeeds(rules_, judges, needs, &refused)) {
            refusals.push_back(name + ": its rule " + refused +
                               " asks more than settings' values to lift");
            return {};
        }
        bool stepped = false;
        for (const Need& need : needs) {
            const Setting* n = SettingOfNode(need.node);
            long value = 0;
            if (n == nullptr || n == own || !ValueToGive(*n, need, value)) {
                // (a rule that compares numbers alone, "(0 == 0)", holds
                // whatever the settings: the sheet never offers the choice)
                const bool always =
                    !need.node.empty() && std::isdigit(static_cast<unsigned char>(need.node[0]));
                refusals.push_back(name +
                                   (always ? ": a rule that always holds hides or greys it"
                                           : ": no setting gives " + need.node + " " + need.value));
                return {};
            }
            if (lift.settings.contains(n->id) || n->value == value)
                continue;
            std::string step;
            if (dialog != nullptr && !(step = StepTo(*dialog, *n, value)).empty()) {
                lift.inDialog += step;
            } else if (!(step = StepTo(pageControls_[std::size_t(page)], *n, value)).empty()) {
                lift.onPage += step;
            } else {
                for (std::size_t other = 0; other < pageControls_.size() && step.empty(); ++other) {
                    step = StepTo(pageControls_[other], *n, value);
                    if (!step.empty())
                        lift.before += "select 0x3020 " + std::to_string(other) + "\n" + step;
                }
            }
            if (step.empty()) {
                refusals.push_back(name + ": no control in sight gives " + n->name + "=" +
                                   std::to_string(value));
                return {};
            }
            stepped = true;
            lift.settings.insert(n->id);
            lift.how += (lift.how.empty() ? "" : ", ") + n->name + "=" + std::to_string(value);
        }
        if (!stepped && !from.possible) {
            refusals.push_back(name + ": greyed while its rules are met");
            return {};
        }
        lift.possible = true;
        return lift;
    }

    // A page of the sheet (and the dialog a button on it opens) as the
    // user finds it: the dialog's page id, and the entries each list shows
    // (their data, which a click on them picks).
    struct Surveyed {
        int dialog = 0;
        std::string dump; // the sheet's output, with its window dump
        std::map<int, std::vector<long>> entries;
        std::map<int, long> selected; // a list's selected entry, by its index (none: -1)
    };
    // A page or dialog as a lift leaves it: the steps that open the dialog
    // (none for a page), the steps in sight that give the lift's settings,
    // and the survey of it in that state.
    struct LiftedView {
        std::string opener, enable;
        Surveyed seen;
    };
    LiftedView SurveyLifted(const Lift& lift, int page, const Opening* opening,
                            const std::vector<Control>& controls) {
        LiftedView view;
        view.opener = opening == nullptr ? "" : opening->setUp + lift.onPage + opening->button;
        view.enable = opening == nullptr ? lift.onPage : lift.inDialog;
        if (opening != nullptr)
            dialogControls_[view.opener] = controls;
        view.seen = Survey(page, lift.before, view.opener + view.enable, false);
        return view;
    }
    // A case played with a lift's settings given first.
    static void MarkLifted(Case& k, const Lift& lift, const LiftedView& view) {
        k.before = lift.before;
        k.enable = view.enable;
        k.lifted = true;
        k.liftedSettings = lift.settings;
        k.liftHow = lift.how;
    }

    // The cases of the controls of a page or dialog hidden or greyed on a
    // fresh sheet, each with its rules lifted: the page or dialog surveyed
    // again in that state for what its lists show, and the control then in
    // sight and enabled.
    void AddLiftedCases(const std::vector<Control>& controls, const std::string& where, int page,
                        const Opening* opening, std::vector<Case>& cases) {
        std::map<std::string, std::pair<Lift, std::vector<Control>>> byLift;
        for (const Control& c : controls) {
            if ((!c.hidden && !c.disabled) || c.item < 0 || !Playable(c))
                continue;
            const Lift lift = LiftOf(c, where, page, opening != nullptr ? &controls : nullptr,
                                     opening != nullptr ? opening->lift : Lift{});
            if (!lift.possible)
                continue;
            auto& group = byLift[lift.before + "\n" + lift.onPage + "\n" + lift.inDialog];
            group.first = lift;
            group.second.push_back(c);
        }
        for (auto& [key, group] : byLift) {
            const Lift& lift = group.first;
            const LiftedView view = SurveyLifted(lift, page, opening, controls);
            const std::string& opener = view.opener;
            const Surveyed& seen = view.seen;
            std::vector<Control> shown;
            for (Control c : group.second) {
                const std::string line = ShownControlLine(seen.dump, c.id);
                if (line.empty() || line.find(" disabled") != std::string::npos) {
                    unlifted.push_back(where + " " + std::to_string(c.id) + " " + c.symbol +
                                       ": still hidden or greyed with " + lift.how);
                    continue;
                }
                c.hidden = c.disabled = false;
                shown.push_back(c);
            }
            const std::size_t first = cases.size();
            AddCases(shown, seen, where, opener, page, cases);
            for (std::size_t k = first; k < cases.size(); ++k)
                MarkLifted(cases[k], lift, view);
            std::set<int> lifted;
            for (const Control& c : shown)
                lifted.insert(c.id);
            AddLiftedEntries(controls, &lifted, seen, where, page, opening, lift, cases);
        }
    }

    // The script of a case: its steps on its page (and in its dialog), the
    // window tree dumped (the sheet as the user sees it after the change),
    // then OK.
    static std::string Script(const Case& c) {
        const std::string select = "select 0x3020 " + std::to_string(c.page) + "\n";
        // A dialog's OK may open a confirmation that takes one more OK, and
        // the state that lifts a control's rules may bring a notice that
        // the sheet's OK shows again; an OK left over when the sheet closed
        // is no fault of the choice.
        return c.before + select + c.opener + c.inside + c.enable + c.steps + c.after + "dump\n" +
               (c.opener.empty() ? "" : "ok\n" + c.confirm + "ok\n") +
               (c.lifted ? "ok\nok\n" : "") + "ok\n";
    }

    // Plays a case from the set-up machine: the job it printed (empty, with
    // the reason, when none), and what "job header --settings" said of it.
    Outcome Play(const Case& c) {
        Outcome o;
        snapshot_.Restore();
        zelp::test::WriteHostFile(Path("step.txt"), Script(c));
        if (shard_.device) {
            const zelp::test::HostResult r =
                Run({"sheet", "device", printer_, "--script", Path("step.txt")});
            if ((r.status != 0 && r.out.find(kLeftOver) == std::string::npos) ||
                r.out.find("result 1") == std::string::npos) {
                o.why = "the device sheet did not close with OK: " + Tail(r.both());
                return o;
            }
            o.shown = ShownControlLine(r.out, c.control);
            if (!c.document.empty())
                return PlayDocumentAfter(c, std::move(o));
            // Printed as an application that hands no device mode prints:
            // with the printer's defaults the sheet stored.
            o.job = Print("");
            Disagree(c, Unlike(Told(Run({"job", "header", printer_, "--settings"})), o.job));
            return o;
        }
        const zelp::test::HostResult r =
            Run({"sheet", "document", printer_, "--in", Path("app.dm"), "--script",
                 Path("step.txt"), "--out", Path("case.dm")});
        if (!ClosedWithOk(r.status, r.out)) {
            o.why = "the sheet did not close with OK: " + Tail(r.both());
            return o;
        }
        o.why = Said(r.out);
        o.shown = ShownControlLine(r.out, c.control);
        const std::set<std::string> own = {Path("step.txt"), Path("case.dm")};
        const bool untouched = !snapshot_.Touched(own);
        o.job = PrintMany({Path("case.dm")}, untouched)[0];
        Disagree(c, Unlike(HeadersMany({Path("case.dm")}, untouched)[0], o.job));
        Unread(c, ApplicationUnlike(zelp::test::ReadHostFile(Path("case.dm")), o.job));
        return o;
    }

    // A device sheet's case whose choice acts on a document that takes a
    // tray: the application's document sheet played after it, and the job
    // of the device mode it hands out.
    Outcome PlayDocumentAfter(const Case& c, Outcome o) {
        zelp::test::WriteHostFile(Path("document.txt"), c.document + "ok\n");
        const zelp::test::HostResult r =
            Run({"sheet", "document", printer_, "--in", Path("app.dm"), "--script",
                 Path("document.txt"), "--out", Path("case.dm")});
        if (!ClosedWithOk(r.status, r.out)) {
            o.why = "the document sheet after it did not close with OK: " + Tail(r.both());
            return o;
        }
        o.job = PrintMany({Path("case.dm")}, false)[0];
        Disagree(c, Unlike(HeadersMany({Path("case.dm")}, false)[0], o.job));
        Unread(c, ApplicationUnlike(zelp::test::ReadHostFile(Path("case.dm")), o.job));
        return o;
    }

    // Plays cases of the document sheet as one application would open its
    // sheet again and again: up to kBatchCases sheets in one sheet command
    // from the set-up machine, their device modes printed in one print
    // command and told in one job header command.  When a sheet of a batch
    // changed the machine (the next sheet would not start from the set-up
    // machine), the batch's cases are played again one by one.  The device
    // sheet's cases, each of which changes the printer, are played one by
    // one.
    std::vector<Outcome> PlayMany(const std::vector<Case>& cases) {
        std::vector<Outcome> outcomes(cases.size());
        for (std::size_t first = 0; first < cases.size(); first += kBatchCases) {
            const std::size_t count = std::min(kBatchCases, cases.size() - first);
            if (shard_.device || count == 1) {
                for (std::size_t k = 0; k < count; ++k)
                    outcomes[first + k] = Play(cases[first + k]);
                continue;
            }
            snapshot_.Restore();
            std::vector<std::string> args = {"sheet", "document", printer_, "--in", Path("app.dm")};
            std::set<std::string> own;
            for (std::size_t k = 0; k < count; ++k) {
                const std::string script = Path("step-" + std::to_string(k) + ".txt");
                const std::string out = Path("case-" + std::to_string(k) + ".dm");
                zelp::test::WriteHostFile(script, Script(cases[first + k]));
                args.insert(args.end(), {"--script", script, "--out", out});
                own.insert(script);
                own.insert(out);
            }
            const zelp::test::HostResult r = Run(args);
            if (snapshot_.Touched(own)) {
                ++replayedAlone;
                for (std::size_t k = 0; k < count; ++k)
                    outcomes[first + k] = Play(cases[first + k]);
                continue;
            }
            const std::vector<std::string> sheets = Sections(r.out, "sheet", count);
            std::vector<std::size_t> closed;
            std::vector<std::string> devmodes;
            for (std::size_t k = 0; k < count; ++k) {
                Outcome& o = outcomes[first + k];
                const std::string& out = sheets[k];
                std::smatch m;
                static const std::regex exit(R"re(\nsheet \d+ exit (\d+)\n)re");
                const int status = std::regex_search(out, m, exit) ? std::stoi(m[1].str()) : -1;
                if (!ClosedWithOk(status, out)) {
                    o.why = "the sheet did not close with OK: " + Tail(out);
                    continue;
                }
                o.why = Said(out);
                o.shown = ShownControlLine(out, cases[first + k].control);
                closed.push_back(k);
                devmodes.push_back(Path("case-" + std::to_string(k) + ".dm"));
            }
            const std::vector<JobSeen> jobs = PrintMany(devmodes, true);
            const std::vector<std::set<std::string>> told = HeadersMany(devmodes, true);
            for (std::size_t i = 0; i < closed.size(); ++i) {
                outcomes[first + closed[i]].job = jobs[i];
                Disagree(cases[first + closed[i]], Unlike(told[i], jobs[i]));
                Unread(cases[first + closed[i]],
                       ApplicationUnlike(zelp::test::ReadHostFile(devmodes[i]), jobs[i]));
            }
        }
        return outcomes;
    }

    // The lines "job header NAME --settings" says a job carries (its job
    // and page headers), from its output.
    static std::set<std::string> Told(const zelp::test::HostResult& r) {
        if (r.status != 0)
            return {"job header --settings failed: " + r.both()};
        return Told(r.out);
    }
    static std::set<std::string> Told(const std::string& out) {
        std::set<std::string> told;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            constexpr std::string_view kIndent = "    ";
            constexpr std::string_view kLineEnd = "<0D><0A>";
            if (line.rfind(kIndent, 0) != 0)
                continue;
            line.erase(0, kIndent.size());
            if (line.ends_with(kLineEnd))
                line.erase(line.size() - kLineEnd.size());
            told.insert(line.rfind("<1B>", 0) == 0 ? "\x1B" + line.substr(4) : line);
        }
        return told;
    }

    // What "job header --settings" told against the job printed: "" when
    // every line it told is in the job, and every setting line of the job
    // was told.
    static std::string Unlike(const std::set<std::string>& told, const JobSeen& job) {
        if (job.bytes.empty())
            return "";
        std::string unlike;
        const std::set<std::string> printed(job.commands.begin(), job.commands.end());
        for (const std::string& line : told)
            if (!printed.contains(line))
                unlike += " told, not printed: \"" + line + "\";";
        for (const std::string& line : printed)
            if (line.rfind(kSettingLine, 0) == 0 && line.rfind(kJobNameLine, 0) != 0 &&
                !told.contains(line))
                unlike += " printed, not told: \"" + line + "\";";
        return unlike;
    }

    void Disagree(const Case& c, const std::string& unlike) {
        if (!unlike.empty())
            disagreements.push_back(c.key + ": " + unlike);
    }

    void Unread(const Case& c, const std::string& unlike) {
        if (!unlike.empty())
            unread.push_back(c.key + ":" + unlike);
    }

    // The papers the device capabilities answer an application that hands
    // in no device mode: each paper's width and length in 0.1 mm.
    void ReadPapers() {
        const zelp::test::HostResult r = Run({"devcaps", printer_, "papers"});
        EXPECT_EQ(r.status, 0) << r.both();
        std::istringstream in(r.out);
        const std::regex paper(R"re(^\s+(\d+)\s+(\d+) x (\d+)\s)re");
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_search(line, m, paper))
                papers_[std::stol(m[1].str())] = {std::stol(m[2].str()), std::stol(m[3].str())};
        }
        EXPECT_FALSE(papers_.empty()) << r.out;
    }

    // The device mode as an application reads it against the job: its
    // paper, orientation and colour are the options whose lines the job
    // carries, its copies the job's copies line, its two-sided field the
    // duplex switch's line; its paper's width and length those the device
    // capabilities answer for that paper (turned in landscape), or for a
    // size the job gives in 1/720 inch, that size.  "" when they agree.
    std::string ApplicationUnlike(const std::string& devmode, const JobSeen& job) {
        using zelp::road_test::FieldOf;
        if (job.bytes.empty() || devmode.size() < zelp::road_test::kFormNameOffset)
            return "";
        const std::set<std::string> printed(job.commands.begin(), job.commands.end());
        std::string unlike;
        auto want = [&](const std::string& field, long value,
                        const std::vector<std::string>& lines) {
            for (const std::string& line : lines)
                if (!printed.contains(line))
                    unlike += " " + field + "=" + std::to_string(value) +
                              " while the job lacks \"" + line + "\";";
        };
        // (a print size other than the paper's: the job's paper is the one
        // printed on, the document's page scaled to it)
        const Setting* printSize = SettingNamed(kPrintSize);
        const bool scaled =
            printSize != nullptr &&
            std::any_of(printSize->choices.begin(), printSize->choices.end(), [&](const Choice& o) {
                const std::vector<std::string> lines = OptionLines(printSize->node, o.symbol);
                return !lines.empty() &&
                       std::all_of(lines.begin(), lines.end(),
                                   [&](const auto& l) { return printed.contains(l); });
            });
        for (const char* field : {"dmPaperSize", "dmOrientation", "dmColor"}) {
            const Setting* s = SettingNamed(field);
            if (s == nullptr || s->choices.empty() || (scaled && s->name == "dmPaperSize"))
                continue;
            const long value = FieldOf(devmode, field);
            const auto ch = std::find_if(s->choices.begin(), s->choices.end(),
                                         [&](const Choice& o) { return o.value == value; });
            if (ch == s->choices.end())
                unlike += std::string(" ") + field + "=" + std::to_string(value) +
                          " is none of its options;";
            else
                want(field, value, OptionLines(s->node, ch->symbol));
        }
        if (const Setting* copies = SettingNamed("dmCopies")) {
            const NodeCommands* n = Node(copies->node);
            const long value = FieldOf(devmode, "dmCopies");
            if (n != nullptr && !n->prefix.empty())
                want("dmCopies", value,
                     CommandLines(n->prefix + std::to_string(value) + n->suffix));
        }
        if (const Setting* duplex = SettingNamed(kDuplexSwitch)) {
            const long value = FieldOf(devmode, "dmDuplex");
            want("dmDuplex", value, OptionLines(duplex->node, value > kSimplex ? "True" : "False"));
        }
        const long size = FieldOf(devmode, "dmPaperSize");
        const long width = FieldOf(devmode, "dmPaperWidth");
        const long length = FieldOf(devmode, "dmPaperLength");
        const long jobWidth = JobNumber(job, kPaperWidthLine);
        const long jobLength = JobNumber(job, kPaperLengthLine);
        const std::string fields = " dmPaperSize=" + std::to_string(size) +
                                   " dmPaperWidth=" + std::to_string(width) +
                                   " dmPaperLength=" + std::to_string(length);
        if (!scaled && jobWidth >= 0 && jobLength >= 0) {
            // (0.1 mm to 1/720 inch, either way round: the orientation line tells)
            auto near = [](long tenths, long dots) {
                return std::labs(tenths * 720 / 254 - dots) <= kSizeSlack;
            };
            if (!(near(width, jobWidth) && near(length, jobLength)) &&
                !(near(width, jobLength) && near(length, jobWidth)))
                unlike += fields + " while the job's paper is " + std::to_string(jobWidth) + " x " +
                          std::to_string(jobLength) + " (1/720 inch);";
        } else if (const auto paper = papers_.find(size); !scaled && paper != papers_.end()) {
            const bool landscape = FieldOf(devmode, "dmOrientation") == kLandscape;
            const long w = landscape ? paper->second.second : paper->second.first;
            const long l = landscape ? paper->second.first : paper->second.second;
            if (std::labs(w - width) > 1 || std::labs(l - length) > 1)
                unlike += fields + " while the device capabilities give that paper " +
                          std::to_string(paper->second.first) + " x " +
                          std::to_string(paper->second.second) + ";";
        }
        return unlike;
    }

    // The number a job's line gives after its head (-1 when it has none).
    static long JobNumber(const JobSeen& job, const std::string& head) {
        for (const std::string& line : job.commands)
            if (line.rfind(head, 0) == 0)
                return std::atol(line.c_str() + head.size());
        return -1;
    }

    const Setting* SettingNamed(const std::string& name) {
        SettingOf(0);
        for (const auto& [id, s] : settings_)
            if (s.name == name)
                return &s;
        return nullptr;
    }

    // The job a case is compared with: the untouched sample's, for a
    // dialog opened with a set-up the job of that dialog left unchanged, for
    // a control hidden or greyed on a fresh sheet the job of the steps that
    // lift its rules.
    // (a lifting state that prints nothing alone, a stored print that asks
    // for its password, is compared as the untouched sheet's)
    const JobSeen& BaseOf(const Case& c) {
        if (c.lifted && !EnabledBase(c).bytes.empty())
            return EnabledBase(c);
        if (c.dialog == 0)
            return base_;
        auto at = dialogBases_.find(c.opener);
        if (at == dialogBases_.end()) {
            Case plain = c;
            plain.steps.clear();
            plain.inside = SetUpOf(c.dialog)->inside;
            Outcome o = Play(plain);
            EXPECT_FALSE(o.job.bytes.empty()) << c.key << ": " << o.why;
            at = dialogBases_.emplace(c.opener, std::move(o.job)).first;
        }
        return at->second;
    }

    // The case again with what its choice needs turned on, each setting a
    // condition names given its value through its control as the user does
    // (a box clicked, an entry picked), in the case's dialog or on the
    // sheet's page that shows it.  The conditions are the description's
    // own (NeedsOf); a switch whose choice needs nothing the description
    // names is played with a choice of the setting it lets be sent
    // (EnableWhatItTurnsOn).  False when a condition asks for more than
    // settings' values or no control in sight gives them.
    bool Enable(const Case& c, Case& enabled, std::string* how) {
        if (shard_.device && EnableOnDocument(c, enabled, how))
            return true;
        std::vector<Need> needs, wished;
        if (!NeedsOf(c, needs, wished))
            return EnableWhatItTurnsOn(c, enabled, how);
        enabled = c;
        if (!c.picked.empty())
            enabled.steps = c.picked; // (the needs may change what the list shows first)
        const auto inDialog = dialogControls_.find(c.opener);
        const Setting* own = c.node.empty() ? nullptr : SettingOfNode(c.node);
        std::set<int> given = c.liftedSettings;
        std::map<int, long> givenValues; // (what the steps so far give, by setting)
        // (a need whose control stands greyed until another need is given
        // waits for it: false, and tried again after the others)
        auto give = [&](const Need& need, bool required) {
            const Setting* s = SettingOfNode(need.node);
            if (s == nullptr)
                return !required;
            if (s == own || given.contains(s->id))
                return true; // (the case sets its own setting; a setting is given once)
            long value = 0;
            if (!ValueToGive(*s, need, value))
                return !required;
            if (s->value == value)
                return true;
            std::string step;
            if (inDialog != dialogControls_.end() &&
                !(step = StepLiftedTo(inDialog->second, *s, value, givenValues)).empty()) {
                enabled.enable += step;
            } else {
                for (std::size_t page = 0; page < pageControls_.size() && step.empty(); ++page) {
                    step = StepLiftedTo(pageControls_[page], *s, value, givenValues);
                    if (!step.empty())
                        enabled.before += "select 0x3020 " + std::to_string(page) + "\n" + step;
                }
                if (step.empty())
                    return false;
            }
            given.insert(s->id);
            givenValues[s->id] = value;
            *how += (how->empty() ? "" : ", ") + s->name + "=" + std::to_string(value);
            return true;
        };
        auto giveAll = [&](std::vector<Need> pending, bool required) {
            for (bool progress = true; progress && !pending.empty();) {
                const std::size_t before = pending.size();
                std::erase_if(pending, [&](const Need& need) { return give(need, required); });
                progress = pending.size() < before;
            }
            return pending.empty() || !required;
        };
        if (!giveAll(needs, true))
            return false;
        giveAll(wished, false);
        return enabled.before != c.before || enabled.enable != c.enable;
    }

    // The value a need asks a setting to be given: the one it names, or for
    // any value but one, the setting's own when it has another, else the
    // first other choice allowed.
    static bool ValueToGive(const Setting& s, const Need& need, long& value) {
        const bool other = need.value.rfind(kOther, 0) == 0;
        if (!ValueOf(s, other ? need.value.substr(1) : need.value, value))
            return false;
        if (!other)
            return true;
        if (s.value != value) {
            value = s.value;
            return true;
        }
        const auto another =
            std::find_if(s.choices.begin(), s.choices.end(),
                         [&](const Choice& ch) { return ch.allowed && ch.value != value; });
        if (another == s.choices.end())
            return false;
        value = another->value;
        return true;
    }

    // What a case's choice needs, from the description: the conditions the
    // command lines of the settings it reaches are sent under (its own node,
    // the node it stands for, the settings its change sets through its
    // Transacts); a choice in a dialog whose own settings no command list
    // guards takes the conditions every guarded setting of its dialog is
    // sent under.  Wished for as well: that no rule hides, greys or locks
    // its control or option (kept when they name settings the sheet shows).
    bool NeedsOf(const Case& c, std::vector<Need>& needs, std::vector<Need>& wished) {
        const std::string node = NodeOfCase(c);
        std::vector<std::string> conditions =
            node.empty() ? std::vector<std::string>{} : GuardsReached(node, c.symbol);
        const auto inDialog = dialogControls_.find(c.opener);
        const bool fromDialog = conditions.empty() && inDialog != dialogControls_.end();
        if (fromDialog) {
            // (the guards every guarded setting of the dialog shares)
            bool first = true;
            for (const Control& d : inDialog->second) {
                if (d.id == c.control || d.item < 0)
                    continue;
                const Setting* s = SettingOf(d.item);
                const std::string other = s != nullptr ? s->node : NodeOfSymbol(d.symbol);
                if (other.empty() || other == node)
                    continue;
                const std::vector<std::string> guards = GuardsReached(other, d.symbol);
                if (guards.empty())
                    continue;
                if (first) {
                    conditions = guards;
                    first = false;
                    continue;
                }
                std::erase_if(conditions, [&](const std::string& g) {
                    return std::find(guards.begin(), guards.end(), g) == guards.end();
                });
            }
        }
        if (conditions.empty())
            return false;
        for (const std::string& guard : conditions) {
            if (!ConditionNeeds(rules_, guard).Into(needs))
                return false;
        }
        // A dialog's settings are taken to print under its other settings'
        // conditions only when those name switches of the page whose button
        // opens the dialog (copy protection's box beside its button), not
        // settings of other pages (a named custom size's tray is no
        // document's paper source until a document picks that size).
        const std::vector<Control>& opening = pageControls_[std::size_t(c.page)];
        if (fromDialog && !std::all_of(needs.begin(), needs.end(), [&](const Need& need) {
                const Setting* s = SettingOfNode(need.node);
                return s != nullptr &&
                       std::any_of(opening.begin(), opening.end(), [&](const Control& k) {
                           return k.item == s->id && !k.hidden && !k.disabled;
                       });
            }))
            return false;
        for (const std::string& rule : RulesAgainst(node, c.symbol, c.key)) {
            std::vector<Need> met;
            if (ConditionNeeds(rules_, kOther + rule).Into(met))
                wished.insert(wished.end(), met.begin(), met.end());
        }
        return true;
    }

    // The description node of a case's setting: its setting's, or for a
    // setting the option lists do not give (a text), its control's symbol
    // when that names a node.
    std::string NodeOfCase(const Case& c) const {
        if (!c.node.empty())
            return c.node;
        if (!NodeOfSymbol(c.symbol).empty())
            return c.symbol;
        // (another control of the same setting whose symbol names a node)
        for (const auto* controls : {&pageControls_, &dialogLists_}) {
            for (const std::vector<Control>& list : *controls)
                for (const Control& other : list)
                    if (other.item == c.item && c.item >= 0 && !NodeOfSymbol(other.symbol).empty())
                        return other.symbol;
        }
        return "";
    }
    std::string NodeOfSymbol(const std::string& symbol) const {
        return nodes_.contains(symbol) ? symbol : "";
    }

    // The conditions (Judge texts, "!" before a negated one) the command
    // lines of a node are sent under, with those of the node it stands for
    // and of the settings the Transacts of its rules set.
    std::vector<std::string> GuardsReached(const std::string& node,
                                           const std::string& symbol) const {
        std::vector<std::string> reached = {node};
        const auto self = nodes_.find(node);
        if (self != nodes_.end() && !self->second.identity.empty())
            reached.push_back(self->second.identity);
        for (const std::string& name : {node, symbol}) {
            const auto row = rules_.exclusive.find(name);
            if (row == rules_.exclusive.end())
                continue;
            for (const std::string& transact : row->second.transacts) {
                const auto actions = rules_.transactActions.find(transact);
                if (actions == rules_.transactActions.end())
                    continue;
                for (const auto& [when, action] : actions->second) {
                    // (only what the change itself brings: a Transact whose
                    // Judge asks about the node)
                    if (when.empty() || !NamesNode(rules_, when, node))
                        continue;
                    const auto targets = rules_.actionTargets.find(action);
                    if (targets == rules_.actionTargets.end())
                        continue;
                    for (const std::string& target : targets->second)
                        if (nodes_.contains(target) &&
                            std::find(reached.begin(), reached.end(), target) == reached.end())
                            reached.push_back(target);
                }
            }
        }
        std::vector<std::string> conditions;
        for (const std::string& r : reached) {
            const auto guards = rules_.guards.find(r);
            if (guards == rules_.guards.end())
                continue;
            for (const std::string& guard : guards->second) {
                // (an Else branch's guard: "!Name", the named condition not met)
                const bool negated = guard.rfind(kOther, 0) == 0;
                const auto judge = rules_.judges.find(negated ? guard.substr(1) : guard);
                const std::string text =
                    judge == rules_.judges.end() ? guard : (negated ? kOther : "") + judge->second;
                if (std::find(conditions.begin(), conditions.end(), text) == conditions.end())
                    conditions.push_back(text);
            }
        }
        return conditions;
    }

    // The Judges of the rules that hide, grey or lock a control (its node's
    // and its own), and those of its option's per-option rules.
    std::vector<std::string> RulesAgainst(const std::string& node, const std::string& symbol,
                                          const std::string& key) {
        std::vector<std::string> judges;
        const std::string choice = key.substr(key.rfind('\t') + 1);
        for (const std::string& name : {node, symbol}) {
            const auto row = rules_.exclusive.find(name);
            if (row == rules_.exclusive.end())
                continue;
            for (const std::string& j :
                 {row->second.constraint, row->second.hidden, row->second.lock})
                if (!j.empty())
                    judges.push_back(j);
            const auto items = rules_.itemRules.find(row->second.items);
            if (items == rules_.itemRules.end())
                continue;
            const Setting* s = SettingOfNode(node);
            for (const OptionRule& rule : items->second) {
                long value = 0;
                if (s == nullptr || !ValueOf(*s, rule.option, value) ||
                    std::to_string(value) != choice)
                    continue;
                for (const std::string& j : {rule.constraint, rule.hidden, rule.lock})
                    if (!j.empty())
                        judges.push_back(j);
            }
        }
        return judges;
    }

    // A device sheet's case again with a document that takes the tray its
    // control stands for (control_matrix_device.h).
    bool EnableOnDocument(const Case& c, Case& enabled, std::string* how) {
        const auto control = std::find_if(pageControls_[std::size_t(c.page)].begin(),
                                          pageControls_[std::size_t(c.page)].end(),
                                          [&](const Control& k) { return k.id == c.control; });
        if (control == pageControls_[std::size_t(c.page)].end() || control->item < 0)
            return false;
        const Setting* s = SettingOf(control->item);
        const std::string choice = c.key.substr(c.key.rfind('\t') + 1);
        const long value = choice == "on" ? 1 : choice == "off" ? 0 : std::atol(choice.c_str());
        if (documentPage_.empty())
            documentPage_ = PageControls(kDocumentFirstPage);
        const std::string steps = TrayDocumentSteps(
            keywords_, settings_, pageControls_[std::size_t(c.page)], documentPage_, control->item,
            s, value, [this](int item, long v) { return EntryOf(item, v); }, how);
        if (steps.empty())
            return false;
        enabled = c;
        if (!c.picked.empty())
            enabled.steps = c.picked;
        enabled.document = "select 0x3020 0\n" + steps;
        return true;
    }

    // A switch whose own choice sends nothing, again with a setting whose
    // line it lets be sent: a choice of that setting with a command line,
    // picked after the switch in the same page or dialog (whatever else the
    // condition asks already met, or met by that choice).  The case must
    // then send that line.
    bool EnableWhatItTurnsOn(const Case& c, Case& enabled, std::string* how) {
        const Setting* own = c.node.empty() ? nullptr : SettingOfNode(c.node);
        if (own == nullptr || !c.lines.empty() || !c.prefix.empty() || !c.text.empty())
            return false;
        const std::string choice = c.key.substr(c.key.rfind('\t') + 1);
        const long chosen = choice == "on" ? 1 : choice == "off" ? 0 : std::atol(choice.c_str());
        const auto inDialog = dialogControls_.find(c.opener);
        const std::vector<Control>& controls = inDialog != dialogControls_.end()
                                                   ? inDialog->second
                                                   : pageControls_[std::size_t(c.page)];
        // (the conditions name the switch by its node or the node it stands for)
        std::vector<TurnedOn> turned = NodesTurnedOnBy(rules_, c.node);
        const auto self = nodes_.find(c.node);
        if (self != nodes_.end() && !self->second.identity.empty()) {
            const std::vector<TurnedOn> more = NodesTurnedOnBy(rules_, self->second.identity);
            turned.insert(turned.end(), more.begin(), more.end());
        }
        for (const TurnedOn& t : turned) {
            long value = 0;
            const Setting* guarded = SettingOfNode(t.guarded);
            if (guarded == nullptr || !ValueOf(*own, t.value, value) || value != chosen)
                continue;
            for (const Choice& ch : guarded->choices) {
                const std::vector<std::string> lines =
                    OptionLines(t.guarded, ch.symbol.empty() ? ch.keyword : ch.symbol);
                // (what else the condition asks met already, or by this choice)
                const bool met =
                    OthersMetWith(t, ch.symbol, [this](const Need& n) { return Holds(n); });
                const std::string step =
                    ch.current || !ch.allowed || lines.empty() || !met
                        ? ""
                        : StepLiftedTo(controls, *guarded, ch.value, {{own->id, chosen}});
                if (step.empty())
                    continue;
                enabled = c;
                enabled.steps = (c.picked.empty() ? c.steps : c.picked) + step;
                enabled.lines = lines;
                *how = guarded->name + "=" +
                       (ch.keyword.empty() ? std::to_string(ch.value) : ch.keyword);
                return true;
            }
        }
        return false;
    }

    // Whether a setting already has what a need asks of it.
    bool Holds(const Need& n) {
        const Setting* s = SettingOfNode(n.node);
        long value = 0;
        const bool other = n.value.rfind(kOther, 0) == 0;
        if (s == nullptr || !ValueOf(*s, other ? n.value.substr(1) : n.value, value))
            return false;
        return other ? s->value != value : s->value == value;
    }

    // The job of an enabled case's needs alone, which its choice is
    // compared with.
    static std::string EnablingKey(const Case& c) {
        return c.before + "\n" + c.opener + c.inside + c.enable + c.after + "\n" + c.document;
    }
    const JobSeen& EnabledBase(const Case& c) {
        const std::string key = EnablingKey(c);
        auto at = enabledBases_.find(key);
        if (at == enabledBases_.end()) {
            Case plain = c;
            plain.steps.clear();
            if (c.dialog != 0)
                plain.inside = SetUpOf(c.dialog)->inside;
            Outcome o = Play(plain);
            EXPECT_FALSE(o.job.bytes.empty()) << c.key << ": " << o.why;
            at = enabledBases_.emplace(key, std::move(o.job)).first;
        }
        return at->second;
    }

    // The job of each dialog opened with a set-up and left unchanged, which
    // its cases are compared with, played before them.
    void PrepareBases(const std::vector<Case>& cases) {
        std::vector<Case> plain;
        std::set<std::string> openers;
        for (const Case& c : cases) {
            if (c.dialog == 0 || c.lifted || dialogBases_.contains(c.opener) ||
                !openers.insert(c.opener).second)
                continue;
            Case p = c;
            p.steps.clear();
            p.inside = SetUpOf(c.dialog)->inside;
            plain.push_back(p);
        }
        const std::vector<Outcome> outcomes = PlayMany(plain);
        for (std::size_t i = 0; i < plain.size(); ++i) {
            EXPECT_FALSE(outcomes[i].job.bytes.empty()) << plain[i].key << ": " << outcomes[i].why;
            dialogBases_.emplace(plain[i].opener, outcomes[i].job);
        }
    }

    // The jobs of enabled cases' needs alone, played before them.
    void PrepareEnabledBases(const std::vector<Case>& cases) {
        std::vector<Case> plain;
        std::vector<std::string> keys;
        for (const Case& c : cases) {
            const std::string key = EnablingKey(c);
            if (enabledBases_.contains(key) ||
                std::find(keys.begin(), keys.end(), key) != keys.end())
                continue;
            Case p = c;
            p.steps.clear();
            if (c.dialog != 0)
                p.inside = SetUpOf(c.dialog)->inside;
            plain.push_back(p);
            keys.push_back(key);
        }
        // (a case whose needs cannot be played prints no job either: its
        // base is not compared)
        const std::vector<Outcome> outcomes = PlayMany(plain);
        for (std::size_t i = 0; i < plain.size(); ++i)
            enabledBases_.emplace(keys[i], outcomes[i].job);
    }

    // The sheet's view of a choice against the job's: when the job carries
    // the choice's command lines (and the job it is compared with does not),
    // the sheet showed that choice after the change.  "" when they agree,
    // or when the choice has no lines or its control no state to read.
    std::string ShownUnlikeJob(const Case& c, const Outcome& o, const JobSeen& base) const {
        if (o.job.bytes.empty() || c.lines.empty() ||
            (c.shownEntry == kNoEntry && c.shownChecked < 0))
            return "";
        auto carries = [&](const JobSeen& job) {
            return std::all_of(c.lines.begin(), c.lines.end(), [&](const std::string& l) {
                return std::find(job.commands.begin(), job.commands.end(), l) != job.commands.end();
            });
        };
        if (!carries(o.job) || carries(base))
            return "";
        if (o.shown.empty())
            return "the job carries the choice, and the sheet shows no control " +
                   std::to_string(c.control) + " after the change";
        const bool shows = c.shownEntry != kNoEntry
                               ? DumpSelectedData(o.shown, kNoEntry) == c.shownEntry
                               : DumpProperty(o.shown, "checked", -1) == c.shownChecked;
        if (shows)
            return "";
        return "the job carries \"" + c.lines[0] + "\" while the sheet shows: " + o.shown;
    }

    // Whether the job carries what the case's choice must send.
    bool Reached(const Case& c, const JobSeen& job, const JobSeen& base) const {
        const std::vector<std::string>& got = job.commands;
        auto has = [&](const std::string& line) {
            return std::find(got.begin(), got.end(), line) != got.end();
        };
        // (the typed digits stand in every job's first line, "\x1B%-12345X")
        if (!c.text.empty())
            return Count(job.bytes, c.text) > Count(base.bytes, c.text);
        if (!c.prefix.empty()) {
            const std::string head =
                CommandLines(c.prefix).empty() ? c.prefix : CommandLines(c.prefix)[0];
            for (const std::string& line : got) {
                if (line.rfind(head, 0) == 0 &&
                    std::find(base.commands.begin(), base.commands.end(), line) ==
                        base.commands.end())
                    return true;
            }
            return false;
        }
        if (!c.lines.empty())
            return std::all_of(c.lines.begin(), c.lines.end(), has);
        return c.current || job.bytes != base.bytes;
    }

    // ---- Later moments ----------------------------------------------------

    // A later change of settings a choice's rules read: the steps that give
    // them through controls in sight on the sheet's pages, the same given to
    // print --set, and the rule it is taken from.
    struct LaterChange {
        std::string steps;
        std::vector<std::string> sets; // NAME=VALUE
        std::string how;               // the settings and values, for a person
        std::string rule;
        bool undoes = false; // it gives back only settings the choice needed
        std::string device;  // the device sheet's script before it ("" none): a unit
                             // installed or removed in its list of installed options
    };

    // A unit of the device sheet's list of installed options, and what
    // installing or removing it does to the settings the rules read; or
    // the trays of its list of trays all fed one way (tray: the feed
    // button's name), and what that does to the conditions the driver
    // computes from the tray that feeds the paper.
    struct Unit {
        std::string name;            // as "device set" names it (FinMF)
        long entry = kNoEntry;       // its entry in the list
        bool installed = false;      // as the shard sets the machine up
        std::map<int, long> toggled; // the items it changes, with their value then
        std::string tray;            // the feed every tray is set to ("" a unit)
        std::string script;          // the device sheet's steps for the trays
        std::string answer;          // the printer's answer to Options... ("" none)
        std::string asSetUp;         // (answer) the printer's answer with the unit
    };
    // The units, each installed and removed once on the snapshot to see what
    // it changes, then the trays fed each way.
    const std::vector<Unit>& Units() {
        if (unitsRead_)
            return units_;
        unitsRead_ = true;
        zelp::test::HostResult r = Run({"options", printer_, "--json"});
        std::vector<std::pair<std::string, long>> named;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);)
            if (JsonField(line, "group") == kInstalledGroup && JsonField(line, "id") == "0")
                named.emplace_back(JsonField(line, "name"), std::stol(JsonField(line, "value")));
        r = Run({"options", printer_, std::to_string(kUnitListItem), "--json"});
        std::map<std::string, long> entries;
        std::istringstream list(r.out);
        for (std::string line; std::getline(list, line);)
            if (!JsonField(line, "keyword").empty())
                entries[JsonField(line, "keyword")] = std::stol(JsonField(line, "value"));
        const std::map<int, long> before = ItemValues();
        unitBase_ = before;
        for (const auto& [name, value] : named) {
            if (!entries.contains(name))
                continue;
            Unit u{name, entries[name], value != 0, {}, "", "", "", ""};
            snapshot_.Restore();
            r = Run({"device", "set", printer_, name + "=" + (u.installed ? "off" : "on")});
            if (r.status != 0)
                continue;
            for (const auto& [item, now] : ItemValues())
                if (before.contains(item) && before.at(item) != now)
                    u.toggled[item] = now;
            units_.push_back(u);
        }
        // Every tray the list offers, its entry clicked and the feed
        // button pressed, as a person sets the printer after turning the
        // paper in its trays; a feed that changes nothing is no change.
        r = Run({"options", printer_, std::to_string(kTrayListItem), "--json"});
        std::vector<long> trays;
        std::istringstream offered(r.out);
        for (std::string line; std::getline(offered, line);)
            if (JsonField(line, "id").empty() && JsonField(line, "allowed") == "true")
                trays.push_back(std::stol(JsonField(line, "value")));
        for (std::size_t b = 0; b < std::size(kFeedButtons) && !trays.empty(); ++b) {
            Unit feed;
            feed.tray = kFeedNames[b];
            for (const long tray : trays)
                feed.script += "select " + std::to_string(kTrayList) + " " + std::to_string(tray) +
                               "\nclick " + std::to_string(kFeedButtons[b]) + "\n";
            feed.script += "ok\n";
            snapshot_.Restore();
            zelp::test::WriteHostFile(Path("feed.txt"), feed.script);
            r = Run({"sheet", "device", printer_, "--script", Path("feed.txt")});
            if (r.status != 0 || r.out.find("\nresult 1 (OK") == std::string::npos)
                continue;
            for (const auto& [item, now] : ItemValues())
                if (before.contains(item) && before.at(item) != now)
                    feed.toggled[item] = now;
            if (!feed.toggled.empty())
                units_.push_back(feed);
        }
        if (talksBack_)
            AddAnswers(before);
        snapshot_.Restore();
        return units_;
    }
    // A unit the device sheet's list does not offer (the hard disk) is
    // known from the printer's answer: the Setup page's Options... asks
    // the printer, and it answers with the trays and units the machine
    // has as set up, but for that one.  Each such unit installed as set
    // up is a change of its own.
    void AddAnswers(const std::map<int, long>& before) {
        std::vector<std::pair<long, int>> trays, options; // answer code, item
        std::set<int> trayItems;
        std::istringstream maps(zelp::test::ReadHostFile(std::string(ZELP_SOURCE_DIR) +
                                                         "/settings/data/device_answer_maps.tsv"));
        for (std::string line; std::getline(maps, line);) {
            std::istringstream row(line);
            std::string map;
            long code = 0;
            int item = 0;
            if (!(row >> map >> code >> item) || !before.contains(item) || before.at(item) == 0)
                continue;
            if (map == "tray_installed" && trayItems.insert(item).second)
                trays.emplace_back(code, item);
            else if (map == "option")
                options.emplace_back(code, item);
        }
        std::set<int> offered; // the items the device sheet's units change
        for (const Unit& u : units_)
            for (const auto& [item, value] : u.toggled)
                offered.insert(item);
        const char* dir = shard_.sample == Sample::kMono ? "/data/sample" : "/data/sample-color";
        std::istringstream sample(
            zelp::test::ReadHostFile(std::string(ZELP_SOURCE_DIR) + dir + "/device.ini"));
        std::string model;
        for (std::string line; std::getline(sample, line);)
            if (line.rfind("Model=", 0) == 0)
                model = line;
        const auto setup = std::find(offered_.begin(), offered_.end(), kSetupPage);
        if (model.empty() || setup == offered_.end())
            return;
        std::string trayCodes;
        for (const auto& [code, item] : trays)
            trayCodes += (trayCodes.empty() ? "" : ",") + std::to_string(code);
        const auto memory = before.find(kMemoryItem);
        const auto memoryType = before.find(kMemoryTypeItem);
        for (const auto& [without, unit] : options) {
            if (offered.contains(unit) || !nodeOfItem_.contains(unit))
                continue;
            std::string codes, all;
            for (const auto& [code, item] : options) {
                if (item != unit)
                    codes += (codes.empty() ? "" : ",") + std::to_string(code);
                all += (all.empty() ? "" : ",") + std::to_string(code);
            }
            const auto answerWith = [&](const std::string& fitted) {
                return "[Device]\n" + model + "\nTrays=" + trayCodes + "\nOptions=" + fitted +
                       "\n" +
                       (memory == before.end()
                            ? ""
                            : "Memory=" + std::to_string(memory->second * 1024) + "\n") +
                       (memoryType == before.end()
                            ? ""
                            : "MemoryType=" + std::string(memoryType->second == 0 ? "2" : "1") +
                                  "\n");
            };
            Unit answer;
            answer.name = nodeOfItem_.at(unit);
            answer.installed = true;
            answer.answer = answerWith(codes);
            answer.asSetUp = answerWith(all);
            answer.script = "select 0x3020 " + std::to_string(setup - offered_.begin()) +
                            "\nclick " + std::to_string(kOptionsButton) + "\nok\n";
            snapshot_.Restore();
            if (!Answer(answer))
                continue;
            for (const auto& [item, now] : ItemValues())
                if (before.contains(item) && before.at(item) != now)
                    answer.toggled[item] = now;
            if (answer.toggled.contains(unit))
                units_.push_back(answer);
        }
    }
    // The printer answers a unit's answer, and the person presses the
    // Setup page's Options... and OK: whether the sheet closed with OK.
    bool Answer(const Unit& u) {
        zelp::test::WriteHostFile(Path("answer.ini"), u.answer);
        zelp::test::WriteHostFile(Path("answer.txt"), u.script);
        zelp::test::HostResult r = Run({"device", "attach", printer_, Path("answer.ini")});
        EXPECT_EQ(r.status, 0) << r.both();
        r = Run({"sheet", "document", printer_, "--script", Path("answer.txt"), "--out",
                 Path("answer.dm")});
        return r.status == 0 && r.out.find("\nresult 1 (OK") != std::string::npos;
    }
    // A unit's change as a person names it.
    static std::string Named(const Unit& u) {
        if (!u.answer.empty())
            return "Options... answered without " + u.name;
        return "device sheet " +
               (u.tray.empty() ? u.name + (u.installed ? "=off" : "=on") : "every tray=" + u.tray);
    }
    // Every item's value, as "settings" lists them (and the item of each
    // description node, the line's last word).
    std::map<int, long> ItemValues() {
        std::map<int, long> values;
        const zelp::test::HostResult r = Run({"settings", printer_});
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) {
            std::istringstream row(line);
            std::string id, name, value, word, last;
            if (!(row >> id >> name >> value) || id.empty() ||
                id.find_first_not_of("0123456789") != std::string::npos || value.empty() ||
                value.find_first_not_of("-0123456789") != std::string::npos)
                continue;
            values[std::stoi(id)] = std::stol(value);
            while (row >> word)
                last = word;
            if (last.rfind("ZPD_", 0) == 0) {
                itemOfNode_[last] = std::stoi(id);
                nodeOfItem_[std::stoi(id)] = last;
            }
        }
        return values;
    }
    // The unit (trays: the trays' feed) whose change gives what a rule
    // needs of a node (null: none), or held when the machine as set up
    // already holds it.
    const Unit* UnitGiving(const Need& need, bool& held, bool trays) {
        held = false;
        Units();
        const auto item = itemOfNode_.find(need.node);
        if (item == itemOfNode_.end() || !unitBase_.contains(item->second))
            return nullptr;
        const bool other = need.value.rfind(kOther, 0) == 0;
        const std::string named = other ? need.value.substr(1) : need.value;
        long wanted = 0;
        if (named == "True" || named == "False")
            wanted = named == "True" ? 1 : 0;
        else if (!named.empty() && named.find_first_not_of("-0123456789") == std::string::npos)
            wanted = std::stol(named);
        else
            return nullptr;
        const auto meets = [&](long v) { return other ? v != wanted : v == wanted; };
        if (meets(unitBase_.at(item->second))) {
            held = true;
            return nullptr;
        }
        for (const Unit& u : units_) {
            if (u.tray.empty() == trays)
                continue;
            const auto toggled = u.toggled.find(item->second);
            if (toggled != u.toggled.end() && meets(toggled->second))
                return &u;
        }
        return nullptr;
    }
    // The device sheet's script that installs or removes a unit as a person
    // does: its entry clicked in the list, then the radio button.
    // (a printer's answer: the answer, then the document sheet's steps)
    static std::string UnitScript(const Unit& u) {
        if (!u.answer.empty())
            return u.answer + u.script;
        if (!u.tray.empty())
            return u.script;
        return "select " + std::to_string(kUnitList) + " " + std::to_string(u.entry) + "\nclick " +
               std::to_string(u.installed ? kUnitRemoved : kUnitInstalled) + "\nok\n";
    }

    // The later changes of a case's choice, taken from the description's
    // rules: for each rule that leaves out, hides, greys or locks its
    // control or option, the settings that meet it.  (A setting its command
    // line is sent under and that another choice of the person replaces,
    // the print size that replaces the paper's line, is no choice dropped:
    // those are left.)  A setting
    // the case's own steps gave (given: its names) may be given back; one
    // no control in sight of the document sheet gives (a unit of the
    // device sheet) is a unit's change in the device sheet (Units), when a
    // unit installed or removed gives it, else left, counted in
    // laterUnplayable.
    std::vector<LaterChange> LaterChanges(const Case& c, const std::string& given) {
        std::vector<LaterChange> changes;
        const std::string node = NodeOfCase(c);
        const Setting* own = node.empty() ? nullptr : SettingOfNode(node);
        if (own == nullptr)
            return changes;
        // (the rules over the switches the choice hangs under too: what
        // leaves out the staple box leaves out the staple position)
        std::vector<std::string> rules = RulesAgainst(node, c.symbol, c.key);
        std::stringstream needed(given);
        for (std::string set; std::getline(needed, set, ',');) {
            set = set.substr(set.find_first_not_of(' '));
            const std::size_t eq = set.find('=');
            const Setting* s = SettingNamed(set.substr(0, eq));
            if (s == nullptr || eq == std::string::npos)
                continue;
            for (const std::vector<Control>& page : pageControls_)
                for (const Control& k : page)
                    if (k.item == s->id)
                        for (const std::string& rule :
                             RulesAgainst(s->node, k.symbol, "\t" + set.substr(eq + 1)))
                            if (std::find(rules.begin(), rules.end(), rule) == rules.end())
                                rules.push_back(rule);
        }
        std::set<std::string> made;
        for (const std::string& condition : rules) {
            std::vector<Need> needs;
            if (!ConditionNeeds(rules_, condition).Into(needs) || needs.empty())
                continue;
            // (a condition the driver computes from one setting of the
            // sheet stands for that setting's need)
            for (Need& need : needs)
                for (const ComputedFrom& from : kComputedFrom)
                    if (need.node == from.computed && need.value == from.value)
                        need = Need{from.node, from.option};
            // What the device sheet gives is played as a unit installed or
            // removed, and again as the trays' feed when that gives it too.
            bool played = false;
            std::string missing;
            for (const bool trays : {false, true}) {
                LaterChange change;
                if (!LaterChangeOf(c, own, given, needs, trays, change, &missing))
                    continue;
                played = true;
                change.rule = condition;
                if ((change.steps.empty() && change.device.empty()) ||
                    !made.insert(change.how).second)
                    continue;
                changes.push_back(change);
                if (change.device.empty())
                    break;
            }
            if (!played) {
                ++laterUnplayable;
                ++laterUnplayableNeeds[missing];
            }
        }
        // The trays' feed, where a rule of the choice (one that hides,
        // greys or locks it, or a notice its change shows) reads a
        // condition that feed changes: every tray fed the other way in the
        // device sheet.
        std::vector<std::string> read = rules;
        for (const std::string& name : {node, c.symbol})
            if (const auto row = rules_.exclusive.find(name); row != rules_.exclusive.end())
                if (const auto alerts = rules_.alertJudges.find(row->second.alerts);
                    alerts != rules_.alertJudges.end())
                    read.insert(read.end(), alerts->second.begin(), alerts->second.end());
        for (const Unit& feed : Units()) {
            if (feed.tray.empty())
                continue;
            const auto reads = std::find_if(read.begin(), read.end(), [&](const std::string& r) {
                return std::any_of(feed.toggled.begin(), feed.toggled.end(), [&](const auto& t) {
                    const auto named = nodeOfItem_.find(t.first);
                    return named != nodeOfItem_.end() && NamesNode(rules_, r, named->second);
                });
            });
            if (reads == read.end())
                continue;
            LaterChange change;
            change.rule = *reads;
            change.how = "device sheet every tray=" + feed.tray;
            change.device = UnitScript(feed);
            if (made.insert(change.how).second)
                changes.push_back(change);
        }
        return changes;
    }
    // The change that meets needs: the settings in sight of the document
    // sheet through its controls, what they cannot give through the device
    // sheet (trays: the trays' feed, else a unit).  False when something
    // needed is given by neither (missing: that need, NODE=VALUE).
    bool LaterChangeOf(const Case& c, const Setting* own, const std::string& given,
                       const std::vector<Need>& needs, bool trays, LaterChange& change,
                       std::string* missing) {
        change.undoes = true;
        std::set<int> set;
        for (const Need& need : needs) {
            const Setting* s = SettingOfNode(need.node);
            long value = 0;
            std::string step;
            bool gave = false;
            if (s != nullptr && s != own && ValueToGive(*s, need, value)) {
                gave = c.liftedSettings.contains(s->id) ||
                       given.find(s->name + "=") != std::string::npos;
                if (set.contains(s->id) || (s->value == value && !gave))
                    continue;
                for (std::size_t page = 0; page < pageControls_.size() && step.empty(); ++page) {
                    step = StepTo(pageControls_[page], *s, value);
                    if (!step.empty())
                        step = "select 0x3020 " + std::to_string(page) + "\n" + step;
                }
            }
            if (step.empty() && s != own) {
                // (a setting the device sheet gives: once for the change)
                bool held = false;
                const Unit* unit = UnitGiving(need, held, trays);
                if (held)
                    continue;
                if (unit == nullptr ||
                    (!change.device.empty() && change.device != UnitScript(*unit))) {
                    *missing = need.node + "=" + need.value;
                    return false;
                }
                change.undoes = false;
                if (change.device.empty())
                    change.how += (change.how.empty() ? "" : ", ") + Named(*unit);
                change.device = UnitScript(*unit);
                continue;
            }
            if (step.empty()) {
                *missing = need.node + "=" + need.value;
                return false;
            }
            set.insert(s->id);
            change.undoes = change.undoes && gave;
            change.steps += step;
            change.sets.push_back(s->name + "=" + Word(*s, value));
            change.how += (change.how.empty() ? "" : ", ") + s->name + "=" + std::to_string(value);
        }
        return true;
    }

    // What one moment came to: the job, whether the person was told when
    // it was made, and the case's control as the sheet showed it then.
    struct Moment {
        bool played = false;
        JobSeen job;
        bool told = false;
        bool hidden = false, greyed = false;
        std::string said;
        std::string shown; // the dump's line of the case's control in sight then
    };
    // A case played with its later moments: its own job, the sheet opened
    // again on what it handed out and taken with OK, and for each later
    // change the same sheet, a later sheet and a later print.
    struct Sequence {
        Case c;
        std::vector<LaterChange> changes;
        JobSeen first;
        std::string firstWhy;
        std::string reopened; // what OK, reopen, OK moved ("" nothing)
        std::vector<std::string>
            madeBy; // the settings its sheet changed, as print --set gives them
        std::vector<Moment> sameSheet, laterSheet, laterPrint;
        std::string handedOut;         // the device mode its sheet handed out
        std::string start;             // the device sheet's state it starts from ("" as set up)
        std::string startHow;          // that state, for a person
        std::vector<Moment> madeAfter; // (from a state) the choice made after each change
    };

    // The script of the case with a later change made before its OK: its
    // own steps (a dialog closed with OK), then the change, its page shown
    // again and dumped.  count: the steps before the change.
    static std::string LaterScript(const Case& c, const LaterChange& change, std::size_t* count) {
        const std::string own = c.before + "select 0x3020 " + std::to_string(c.page) + "\n" +
                                c.opener + c.inside + c.enable + c.steps + c.after +
                                (c.opener.empty() ? "" : "ok\n" + c.confirm);
        *count = static_cast<std::size_t>(std::count(own.begin(), own.end(), '\n'));
        return own + change.steps + ShowAndTake(c);
    }
    static std::string ShowAndTake(const Case& c) {
        return "select 0x3020 " + std::to_string(c.page) + "\ndump\nok\nok\nok\n";
    }

    // The output of a sheet after its first count steps.
    static std::string AfterSteps(const std::string& out, std::size_t count) {
        std::size_t at = 0;
        for (std::size_t n = 0; n <= count; ++n) {
            at = out.find("\n> ", at == 0 ? 0 : at + 1);
            if (at == std::string::npos)
                return "";
        }
        return out.substr(at);
    }

    // Whether a job carries every line of a case's choice.
    static bool Carries(const Case& c, const JobSeen& job) {
        return !job.bytes.empty() &&
               std::all_of(c.lines.begin(), c.lines.end(), [&](const std::string& l) {
                   return std::find(job.commands.begin(), job.commands.end(), l) !=
                          job.commands.end();
               });
    }

    // A sheet's moment from its output (after the steps before the change).
    // (the case's setting out of reach only when every control of it on
    // the case's page is: the N-up layouts of portrait and of landscape)
    // A choice of a dialog is in reach while the button that opens it is.
    Moment SheetMoment(const Case& c, const std::string& after) const {
        Moment m;
        m.played = true;
        m.told = after.find("message box") != std::string::npos;
        m.said = Said(after);
        m.hidden = m.greyed = true;
        bool seen = false;
        const std::size_t click = c.opener.rfind("click ");
        const int control =
            click == std::string::npos ? c.control : std::atoi(c.opener.c_str() + click + 6);
        const int item = click == std::string::npos ? c.item : -1;
        for (const Control& k : pageControls_[std::size_t(c.page)]) {
            if (k.id != control && (k.item != item || item < 0))
                continue;
            bool hidden = false, greyed = false;
            const std::string line = DumpedControlLine(after, k.id, hidden, greyed, true);
            if (line.empty())
                continue;
            seen = true;
            // (of a radio group, the button checked)
            if (!hidden && (m.shown.empty() || line.find(" checked=1") != std::string::npos))
                m.shown = line;
            m.hidden = m.hidden && hidden;
            m.greyed = m.greyed && (hidden || greyed);
        }
        if (!seen)
            m.hidden = m.greyed = false;
        return m;
    }

    // Another choice of the case's own setting than the case's whose lines
    // a job carries (the later change moved the setting to it), by its
    // keyword; "" when none.
    std::string AnotherCarried(const Case& c, const JobSeen& job) {
        const Setting* s = SettingOfNode(NodeOfCase(c));
        if (s == nullptr || job.bytes.empty())
            return "";
        for (const Choice& ch : s->choices) {
            const std::vector<std::string> lines =
                OptionLines(s->node, ch.symbol.empty() ? ch.keyword : ch.symbol);
            if (lines.empty() || lines == c.lines)
                continue;
            if (std::all_of(lines.begin(), lines.end(), [&](const std::string& l) {
                    return std::find(job.commands.begin(), job.commands.end(), l) !=
                           job.commands.end();
                }))
                return ch.keyword.empty() ? std::to_string(ch.value) : ch.keyword;
        }
        return "";
    }

    // ---- A choice moved by another setting's rules -----------------------

    // Whether the case's control, as the moment's sheet shows it, shows the
    // case's own choice: the entry its list selects (by the value maps of
    // every list of the setting: a landscape list shows the same choice by
    // another entry) or the radio button checked.  Such a choice stays as
    // it was picked, though its command follows other settings (a binding
    // edge turns with the paper).
    bool ShowsOwnChoice(const Case& c, const Moment& m) const {
        std::smatch found;
        static const std::regex control(R"re(^\s*\S+ (-?\d+) )re");
        if (m.shown.empty() || !std::regex_search(m.shown, found, control))
            return false;
        const int id = std::stoi(found[1].str());
        if (m.shown.find(" checked=1") != std::string::npos)
            return radios_.contains(id) && radios_.contains(c.control) &&
                   radios_.at(id) == radios_.at(c.control);
        const std::string cell = c.key.substr(c.key.rfind('\t') + 1);
        if (cell.empty() || cell.find_first_not_of("-0123456789") != std::string::npos)
            return false;
        const long value = std::stol(cell);
        const long cursel = DumpProperty(m.shown, "cursel", -1);
        const std::size_t data = m.shown.find(" data=");
        if (cursel < 0 || data == std::string::npos)
            return false;
        std::stringstream entries(m.shown.substr(data + 6));
        std::string entry;
        for (long n = 0; n <= cursel; ++n)
            if (!std::getline(entries, entry, ','))
                return false;
        const auto shown = EntryValues().find({c.item, std::atol(entry.c_str())});
        return shown != EntryValues().end() && shown->second == value;
    }
    // The value of each list entry, by its setting item and entry data, from
    // every list of the value maps.
    static const std::map<std::pair<int, long>, long>& EntryValues() {
        static const std::map<std::pair<int, long>, long> values = [] {
            std::map<std::pair<int, long>, long> read;
            for (const OptionValue& v : ValueMaps())
                read[{v.item, v.option}] = v.value;
            return read;
        }();
        return values;
    }
    // The pages a later change is made on, by their index in the sheet
    // ("" none: a change of the device sheet).
    static std::set<int> PagesOfChange(const LaterChange& change) {
        std::set<int> pages;
        if (!change.device.empty())
            return pages;
        static const std::regex select(R"re((^|\n)select 0x3020 (\d+)\n)re");
        for (auto at = std::sregex_iterator(change.steps.begin(), change.steps.end(), select);
             at != std::sregex_iterator(); ++at)
            pages.insert(std::stoi((*at)[2].str()));
        return pages;
    }
    // Whether the person had the case's control in sight while the change
    // was made: every step of the change made on the control's own page,
    // and the control on that page (not in a dialog its button opens).
    static bool MadeInSight(const Case& c, const LaterChange& change) {
        return c.opener.empty() && PagesOfChange(change) == std::set<int>{c.page};
    }

    // Plays sequences in batches: each in one sheet command with the
    // case's sheet (from the application's device mode), that sheet's
    // device mode shown again and taken with OK, and for each later change
    // the case's sheet with the change before OK and a later sheet that
    // makes the change on the case's device mode; their device modes
    // printed in one print command; then the case's device mode printed
    // with each change given to print --set.  A batch's jobs are printed
    // after its last sheet, so a sheet that changed the machine at any
    // moment (what the printer keeps for every document in its driver ini,
    // such as the print type dialog's shared-data box or the chapter
    // dialog's tray: the next sheet would not start from the set-up
    // machine, and a job printed later would read what a later sheet left
    // there) spoils the batch: its sequences are played again one by one,
    // and a sequence that changes the machine itself one sheet at a time
    // (PlayLaterSteps).
    void PlayLater(std::vector<Sequence>& sequences) {
        std::size_t first = 0;
        while (first < sequences.size()) {
            std::size_t scripts = 0, last = first;
            while (
                last < sequences.size() &&
                (last == first || scripts + 2 + 2 * sequences[last].changes.size() <= kBatchCases))
                scripts += 2 + 2 * sequences[last++].changes.size();
            if (!PlayLaterBatch(sequences, first, last)) {
                if (last - first > 1)
                    ++replayedAlone;
                for (std::size_t k = first; k < last; ++k)
                    if (last - first == 1 || !PlayLaterBatch(sequences, k, k + 1))
                        PlayLaterSteps(sequences[k]);
            }
            first = last;
        }
    }

    // One opening of a later sequence's sheets.
    struct LaterOpening {
        std::size_t sequence;
        int kind; // 0 the case, 1 reopened, 2 same sheet, 3 later sheet
        std::size_t change;
        std::string in, script, out;
        std::string steps;      // the script's text
        std::size_t before = 0; // (same sheet) the steps before the change
    };
    // The openings of a sequence, their files named from n on (each script
    // written when it is played).
    std::vector<LaterOpening> LaterOpenings(std::size_t k, const Sequence& q, std::size_t n) {
        std::vector<LaterOpening> openings;
        auto add = [&](int kind, std::size_t j, const std::string& in, const std::string& script,
                       std::size_t before) {
            const std::string name = "later-" + std::to_string(n + openings.size());
            openings.push_back(
                {k, kind, j, in, Path(name + ".txt"), Path(name + ".dm"), script, before});
        };
        add(0, 0, Path("app.dm"), Script(q.c), 0);
        const std::string caseOut = openings.back().out;
        add(1, 0, caseOut, "ok\n", 0);
        for (std::size_t j = 0; j < q.changes.size(); ++j) {
            // (a unit's change is no control of the document sheet: it is
            // played in the device sheet, PlayDeviceLater)
            if (!q.changes[j].device.empty())
                continue;
            std::size_t before = 0;
            const std::string script = LaterScript(q.c, q.changes[j], &before);
            add(2, j, Path("app.dm"), script, before);
            add(3, j, caseOut, q.changes[j].steps + ShowAndTake(q.c), 0);
        }
        return openings;
    }
    static void ClearLater(Sequence& q) {
        q.first = {};
        q.firstWhy.clear();
        q.reopened.clear();
        q.madeBy.clear();
        q.handedOut.clear();
        q.sameSheet.assign(q.changes.size(), Moment{});
        q.laterSheet.assign(q.changes.size(), Moment{});
        q.laterPrint.assign(q.changes.size(), Moment{});
    }
    // What an opening's sheet (its part of the sheet command's output) came
    // to; true when it closed with OK.
    bool TakeLaterSheet(Sequence& q, const LaterOpening& o, const std::string& sheet, int status) {
        std::smatch m;
        static const std::regex exit(R"re(\nsheet \d+ exit (\d+)\n)re");
        if (std::regex_search(sheet, m, exit))
            status = std::stoi(m[1].str());
        const bool closed = ClosedWithOk(status, sheet);
        if (o.kind == 0 && !closed)
            q.firstWhy = "the sheet did not close with OK: " + Tail(sheet);
        if (o.kind == 0)
            q.madeBy = SettingsChanged(sheet);
        if (o.kind == 0 && closed)
            q.handedOut = zelp::test::ReadHostFile(o.out);
        if (o.kind >= 2) {
            Moment& moment = (o.kind == 2 ? q.sameSheet : q.laterSheet)[o.change];
            moment = SheetMoment(q.c, o.kind == 2 ? AfterSteps(sheet, o.before) : sheet);
            moment.played = closed || moment.told;
        }
        return closed;
    }
    void TakeLaterJob(Sequence& q, const LaterOpening& o, const JobSeen& job) {
        Unread(q.c, ApplicationUnlike(zelp::test::ReadHostFile(o.out), job));
        if (o.kind == 0)
            q.first = job;
        else if (o.kind == 1)
            q.reopened = Moved(q.first, job);
        else
            (o.kind == 2 ? q.sameSheet : q.laterSheet)[o.change].job = job;
    }

    // False when a sheet of the batch changed the machine: what the machine
    // holds after it differs from the set-up machine, or a sheet wrote a
    // setting the printer keeps for every document.
    bool PlayLaterBatch(std::vector<Sequence>& sequences, std::size_t from, std::size_t to) {
        snapshot_.Restore();
        std::vector<LaterOpening> openings;
        std::vector<std::string> args = {"sheet", "document", printer_};
        std::set<std::string> own;
        for (std::size_t k = from; k < to; ++k) {
            ClearLater(sequences[k]);
            for (LaterOpening& o : LaterOpenings(k, sequences[k], openings.size())) {
                zelp::test::WriteHostFile(o.script, o.steps);
                args.insert(args.end(), {"--in", o.in, "--script", o.script, "--out", o.out});
                own.insert(o.script);
                own.insert(o.out);
                openings.push_back(std::move(o));
            }
        }
        const zelp::test::HostResult r = Run(args);
        const std::vector<std::string> sheets = Sections(r.out, "sheet", openings.size());
        const bool untouched =
            !snapshot_.Touched(own) && std::none_of(sheets.begin(), sheets.end(), WroteKept);
        std::vector<std::string> printing;
        std::vector<std::size_t> printedOf;
        for (std::size_t i = 0; i < openings.size(); ++i) {
            if (TakeLaterSheet(sequences[openings[i].sequence], openings[i], sheets[i], -1)) {
                printing.push_back(openings[i].out);
                printedOf.push_back(i);
            }
        }
        const std::vector<JobSeen> jobs = PrintMany(printing, untouched);
        for (std::size_t i = 0; i < printing.size(); ++i)
            TakeLaterJob(sequences[openings[printedOf[i]].sequence], openings[printedOf[i]],
                         jobs[i]);
        for (std::size_t k = from; k < to; ++k)
            PlayLaterPrints(sequences[k]);
        return untouched;
    }

    // A sequence whose sheets change the machine, one sheet at a time, each
    // from the machine its moment starts from and printed at once: the
    // case's sheet and the same sheet's changes from the set-up machine; the
    // case's sheet again, the later sheets and the later prints from the
    // machine the case's sheet left.
    void PlayLaterSteps(Sequence& q) {
        ++playedInSteps;
        ClearLater(q);
        MachineSnapshot afterCase;
        for (const LaterOpening& o : LaterOpenings(0, q, 0)) {
            if (o.kind == 0 || o.kind == 2)
                snapshot_.Restore();
            else
                afterCase.Restore();
            zelp::test::WriteHostFile(o.script, o.steps);
            const zelp::test::HostResult r = Run({"sheet", "document", printer_, "--in", o.in,
                                                  "--script", o.script, "--out", o.out});
            if (o.kind == 0)
                afterCase.Take(machine_.root());
            if (TakeLaterSheet(q, o, r.out, r.status))
                TakeLaterJob(q, o, PrintMany({o.out}, false)[0]);
        }
        PlayLaterPrints(q, &afterCase);
        snapshot_.Restore();
    }

    // The later prints of a sequence, of the case's device mode with each
    // change (machine: what each starts from, when not the machine as it is).
    void PlayLaterPrints(Sequence& q, MachineSnapshot* machine = nullptr) {
        if (q.first.bytes.empty())
            return;
        const Setting* s = SettingOfNode(NodeOfCase(q.c));
        if (s == nullptr || q.madeBy.empty())
            return;
        for (std::size_t j = 0; j < q.changes.size(); ++j) {
            if (!q.changes[j].device.empty())
                continue;
            if (machine != nullptr)
                machine->Restore();
            std::vector<std::string> print = {"print", printer_};
            for (const std::string& set : q.madeBy)
                print.insert(print.end(), {"--set", set});
            for (const std::string& set : q.changes[j].sets)
                print.insert(print.end(), {"--set", set});
            const zelp::test::HostResult p = Run(print);
            Moment& moment = q.laterPrint[j];
            // (a setting print --set does not take, a working item of the
            // sheet, plays no print)
            moment.played = p.status == 0;
            moment.job = p.status == 0 ? JobOf(p.out) : JobSeen{};
            moment.told = p.out.find(s->name + "=") != std::string::npos;
            std::string command;
            for (std::size_t w = 2; w < print.size(); ++w)
                command += (w % 2 == 0 ? " " : "") + print[w];
            moment.said = "print" + command +
                          (moment.told ? ": " + p.out.substr(p.out.find(s->name + "=")) : "");
            moment.said = moment.said.substr(0, moment.said.find('\n'));
        }
    }

    // Whether a sheet's output tells of a setting written that the printer
    // keeps for every document (settings/data/items.tsv: stored in the
    // driver ini).
    static bool WroteKept(const std::string& sheet) {
        static const std::set<std::string> kept = [] {
            std::set<std::string> names;
            for (const zelp::test::DataRow& r :
                 zelp::test::ReadDataTable("settings/data/items.tsv"))
                if (r.at("persistence") == kDriverIni && r.at("name") != "-")
                    names.insert(r.at("name"));
            return names;
        }();
        static const std::regex wrote(R"re(\n  wrote (\w+) = )re");
        for (auto at = std::sregex_iterator(sheet.begin(), sheet.end(), wrote);
             at != std::sregex_iterator(); ++at)
            if (kept.contains((*at)[1].str()))
                return true;
        return false;
    }

    // The later changes a unit installed or removed in the device sheet
    // makes, grouped by the unit: the machine as set up, the unit's change
    // played in the device sheet, then each case's device mode shown again
    // in a later sheet (with the change's other settings given there) and
    // printed as it is (with them given to print --set).
    void PlayDeviceLater(std::vector<Sequence>& sequences) {
        std::map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> byUnit;
        for (std::size_t k = 0; k < sequences.size(); ++k)
            for (std::size_t j = 0; j < sequences[k].changes.size(); ++j)
                if (!sequences[k].changes[j].device.empty() && !sequences[k].handedOut.empty())
                    byUnit[sequences[k].changes[j].device].push_back({k, j});
        for (const auto& [device, all] : byUnit) {
            for (std::size_t first = 0; first < all.size(); first += kBatchCases) {
                const std::vector<std::pair<std::size_t, std::size_t>> batch(
                    all.begin() + static_cast<std::ptrdiff_t>(first),
                    all.begin() +
                        static_cast<std::ptrdiff_t>(std::min(all.size(), first + kBatchCases)));
                PlayDeviceBatch(sequences, device, batch);
                if (const Unit* answer = AnswerOf(device))
                    PlayAnswerInSheet(sequences, *answer, batch);
            }
        }
    }

    void PlayDeviceBatch(std::vector<Sequence>& sequences, const std::string& device,
                         const std::vector<std::pair<std::size_t, std::size_t>>& batch) {
        snapshot_.Restore();
        if (const Unit* answer = AnswerOf(device)) {
            if (!Answer(*answer)) {
                ADD_FAILURE() << "the sheet of Options... did not close with OK";
                return;
            }
            ++answerChanges;
        } else {
            zelp::test::WriteHostFile(Path("unit.txt"), device);
            const zelp::test::HostResult unit =
                Run({"sheet", "device", printer_, "--script", Path("unit.txt")});
            // (its OK keeps the printer's settings: "result 1 (OK, ...)")
            if (unit.status != 0 || unit.out.find("\nresult 1 (OK") == std::string::npos) {
                ADD_FAILURE() << "the device sheet did not close with OK: " << Tail(unit.both());
                return;
            }
            ++(IsTrayFeed(device) ? trayChanges : unitChanges);
        }
        std::vector<std::string> args = {"sheet", "document", printer_};
        for (std::size_t n = 0; n < batch.size(); ++n) {
            const Sequence& q = sequences[batch[n].first];
            const std::string in = Path("unit-in-" + std::to_string(n) + ".dm");
            const std::string script = Path("unit-" + std::to_string(n) + ".txt");
            zelp::test::WriteHostFile(in, q.handedOut);
            zelp::test::WriteHostFile(script, q.changes[batch[n].second].steps + ShowAndTake(q.c));
            args.insert(args.end(), {"--in", in, "--script", script, "--out",
                                     Path("unit-out-" + std::to_string(n) + ".dm")});
        }
        const zelp::test::HostResult r = Run(args);
        const std::vector<std::string> sheets = Sections(r.out, "sheet", batch.size());
        std::vector<std::string> printing;
        std::vector<std::size_t> printedOf;
        for (std::size_t n = 0; n < batch.size(); ++n) {
            Sequence& q = sequences[batch[n].first];
            static const std::regex exit(R"re(\nsheet \d+ exit (\d+)\n)re");
            std::smatch m;
            const int status = std::regex_search(sheets[n], m, exit) ? std::stoi(m[1].str()) : -1;
            const bool closed = ClosedWithOk(status, sheets[n]);
            Moment& moment = q.laterSheet[batch[n].second];
            moment = SheetMoment(q.c, sheets[n]);
            moment.played = closed || moment.told;
            if (closed) {
                printing.push_back(Path("unit-out-" + std::to_string(n) + ".dm"));
                printedOf.push_back(n);
            }
        }
        const std::vector<JobSeen> jobs = PrintMany(printing, false);
        for (std::size_t i = 0; i < printing.size(); ++i) {
            Sequence& q = sequences[batch[printedOf[i]].first];
            Unread(q.c, ApplicationUnlike(zelp::test::ReadHostFile(printing[i]), jobs[i]));
            q.laterSheet[batch[printedOf[i]].second].job = jobs[i];
        }
        // The later prints: the case's device mode printed after the change.
        for (std::size_t n = 0; n < batch.size(); ++n) {
            Sequence& q = sequences[batch[n].first];
            const Setting* s = SettingOfNode(NodeOfCase(q.c));
            if (s == nullptr)
                continue;
            std::vector<std::string> print = {"print", printer_, "--devmode",
                                              Path("unit-in-" + std::to_string(n) + ".dm")};
            for (const std::string& set : q.changes[batch[n].second].sets)
                print.insert(print.end(), {"--set", set});
            const zelp::test::HostResult p = Run(print);
            Moment& moment = q.laterPrint[batch[n].second];
            moment.played = p.status == 0;
            moment.job = p.status == 0 ? JobOf(p.out) : JobSeen{};
            // (told: the choice's setting, or the switch it hangs under,
            // named as what the job replaces of the device mode)
            const std::size_t line = p.out.find(kReplacedInJob);
            moment.told = line != std::string::npos;
            moment.said = "print after the device sheet's change" +
                          (moment.told ? ": " + p.out.substr(p.out.rfind('\n', line) + 1) : "");
            moment.said = moment.said.substr(0, moment.said.find('\n'));
        }
    }

    // The printer's answer without a unit taken in the case's own sheet: the
    // sheet opens on a printer that answers as set up (a sheet that opens
    // asks a printer it has not heard from), then the unit goes, and the
    // person makes the case's change, presses the Setup page's Options...
    // and takes the sheet with OK on the case's page.  Each sequence from
    // that machine (the answer's OK stores the units the printer has), its
    // job printed at once.
    void PlayAnswerInSheet(std::vector<Sequence>& sequences, const Unit& answer,
                           const std::vector<std::pair<std::size_t, std::size_t>>& batch) {
        snapshot_.Restore();
        zelp::test::WriteHostFile(Path("answer.ini"), answer.asSetUp);
        zelp::test::WriteHostFile(Path("answer.txt"), "cancel\n");
        zelp::test::HostResult r = Run({"device", "attach", printer_, Path("answer.ini")});
        EXPECT_EQ(r.status, 0) << r.both();
        r = Run({"sheet", "document", printer_, "--script", Path("answer.txt")});
        std::string moved;
        for (const auto& [item, now] : ItemValues())
            if (unitBase_.contains(item) && unitBase_.at(item) != now)
                moved += " " + std::to_string(item) + "=" + std::to_string(now);
        EXPECT_EQ(moved, "") << "the printer's answer as set up changed the printer's settings";
        zelp::test::WriteHostFile(Path("answer.ini"), answer.answer);
        r = Run({"device", "attach", printer_, Path("answer.ini")});
        EXPECT_EQ(r.status, 0) << r.both();
        MachineSnapshot heard;
        heard.Take(machine_.root());
        const std::string press = answer.script.substr(0, answer.script.rfind("ok\n"));
        for (const auto& [k, j] : batch) {
            Sequence& q = sequences[k];
            heard.Restore();
            LaterChange change = q.changes[j];
            change.steps = press + change.steps;
            std::size_t before = 0;
            zelp::test::WriteHostFile(Path("answer-sheet.txt"), LaterScript(q.c, change, &before));
            r = Run({"sheet", "document", printer_, "--in", Path("app.dm"), "--script",
                     Path("answer-sheet.txt"), "--out", Path("answer-sheet.dm")});
            const bool closed = ClosedWithOk(r.status, r.out);
            Moment& moment = q.sameSheet[j];
            moment = SheetMoment(q.c, AfterSteps(r.out, before));
            moment.played = closed || moment.told;
            if (closed) {
                moment.job = PrintMany({Path("answer-sheet.dm")}, false)[0];
                Unread(q.c, ApplicationUnlike(zelp::test::ReadHostFile(Path("answer-sheet.dm")),
                                              moment.job));
            }
            ++answerInSheet;
        }
        snapshot_.Restore();
    }

    // The printer's answer a later change plays (null: a device sheet's).
    const Unit* AnswerOf(const std::string& device) {
        for (const Unit& u : Units())
            if (!u.answer.empty() && UnitScript(u) == device)
                return &u;
        return nullptr;
    }

    // Whether a device sheet's script sets the trays' feed.
    bool IsTrayFeed(const std::string& device) {
        return std::any_of(Units().begin(), Units().end(),
                           [&](const Unit& u) { return !u.tray.empty() && u.script == device; });
    }

    // A value as print --set names it: its option's keyword, else the number.
    static std::string Word(const Setting& s, long value) {
        for (const Choice& ch : s.choices)
            if (ch.value == value && !ch.keyword.empty())
                return ch.keyword;
        return std::to_string(value);
    }

    // The settings a sheet's OK changed ("items changed" of its output)
    // that print --set takes: those of the option lists, each as NAME=WORD.
    std::vector<std::string> SettingsChanged(const std::string& out) {
        std::vector<std::string> sets;
        const std::size_t from = out.find("\nitems changed:\n");
        if (from == std::string::npos)
            return sets;
        std::istringstream in(out.substr(from + 16));
        const std::regex item(R"re(^  (\w+): .* -> (-?\d+)$)re");
        for (std::string line; std::getline(in, line) && line.rfind("  ", 0) == 0;) {
            std::smatch m;
            const Setting* s = std::regex_match(line, m, item) ? SettingNamed(m[1].str()) : nullptr;
            if (s != nullptr && s->group != kInstalledGroup && s->id != kPresetItem &&
                (!s->choices.empty() || s->numeric))
                sets.push_back(s->name + "=" + Word(*s, std::stol(m[2].str())));
        }
        return sets;
    }

    // What a job printed again moved against the first: "" when the same.
    static std::string Moved(const JobSeen& first, const JobSeen& again) {
        if (again.bytes == first.bytes)
            return "";
        std::string moved;
        const std::set<std::string> a(first.commands.begin(), first.commands.end());
        const std::set<std::string> b(again.commands.begin(), again.commands.end());
        for (const std::string& line : a)
            if (!b.contains(line) && line.rfind(kJobNameLine, 0) != 0)
                moved += " lost \"" + line + "\";";
        for (const std::string& line : b)
            if (!a.contains(line) && line.rfind(kJobNameLine, 0) != 0)
                moved += " gained \"" + line + "\";";
        return moved;
    }

    // ---- From the device's state ----------------------------------------

    // A choice whose own job does not carry it, while a rule it stands
    // under reads the trays' feed (one of its later changes is the feed set
    // in the device sheet), prints only with that state of the device: its
    // sequence is played again from a machine where the administrator set
    // every tray fed that way in the device sheet before the case's sheet
    // opens, each of its other later changes from there (the feed the other
    // way among them), and the case's own Cancel and its page's Restore
    // Defaults.  A sequence whose own job then carries its choice takes the
    // place of the first; the findings of Cancel and Restore Defaults, each
    // with the state, into faults.
    void PlayFromDeviceState(std::vector<Sequence>& sequences, std::vector<std::string>& faults) {
        std::map<std::string, std::vector<std::size_t>> byStart;
        std::map<std::string, std::string> named;
        for (std::size_t k = 0; k < sequences.size(); ++k) {
            const Sequence& q = sequences[k];
            if (Carries(q.c, q.first) || Carries(q.c, base_))
                continue;
            for (const LaterChange& change : q.changes)
                if (!change.device.empty() && IsTrayFeed(change.device)) {
                    byStart[change.device].push_back(k);
                    named[change.device] = change.how;
                }
        }
        for (const auto& [start, indices] : byStart) {
            std::vector<Sequence> again;
            std::vector<std::size_t> of;
            for (const std::size_t k : indices) {
                if (Carries(sequences[k].c, sequences[k].first))
                    continue; // (carried from a state played before)
                Sequence q = sequences[k];
                q.start = start;
                q.startHow = named[start];
                // (the feed the other way in its place)
                for (LaterChange& change : q.changes)
                    if (change.device == start)
                        change.device = FeedTurned(start, &change.how);
                again.push_back(std::move(q));
                of.push_back(k);
            }
            if (again.empty())
                continue;
            std::vector<Case> cases;
            for (const Sequence& q : again)
                cases.push_back(OnItsPage(q.c));
            std::vector<std::string> found;
            if (!StartFrom(start, [&] {
                    PlayLater(again);
                    PlayDeviceLater(again);
                    PlayMadeAfter(again);
                    found = CancelThenReopen(cases);
                    for (std::string& f : RestoreDefaults(cases))
                        found.push_back(std::move(f));
                }))
                continue;
            ++deviceStarts;
            for (std::size_t n = 0; n < again.size(); ++n)
                if (Carries(again[n].c, again[n].first))
                    sequences[of[n]] = std::move(again[n]);
            for (const std::string& f : found)
                faults.push_back("from " + named[start] + ": " + f);
        }
    }

    // The device sheet's script of the trays' feed the other way: each feed
    // button pressed in it the other one (how: the change, for a person).
    static std::string FeedTurned(const std::string& script, std::string* how) {
        std::string turned;
        std::istringstream in(script);
        std::size_t named = 0;
        for (std::string line; std::getline(in, line);) {
            for (std::size_t b = 0; b < std::size(kFeedButtons); ++b)
                if (line == "click " + std::to_string(kFeedButtons[b])) {
                    named = 1 - b;
                    line = "click " + std::to_string(kFeedButtons[named]);
                    break;
                }
            turned += line + "\n";
        }
        *how = std::string("device sheet every tray=") + kFeedNames[named];
        return turned;
    }

    // The case's choice made after each later change of the document sheet,
    // as a person makes it in that state: the change first, then the
    // case's steps on its page (in a list the change hid, its twin of the
    // same setting on the page, which the page shows in its place), from
    // the application's device mode.  What the sheet makes of the choice
    // then is what a job that carries the choice made before the change
    // must agree with.
    void PlayMadeAfter(std::vector<Sequence>& sequences) {
        for (Sequence& q : sequences) {
            q.madeAfter.assign(q.changes.size(), Moment{});
            const Case own = OnItsPage(q.c);
            if (!own.before.empty() || !own.opener.empty())
                continue;
            for (std::size_t j = 0; j < q.changes.size(); ++j) {
                if (!q.changes[j].device.empty())
                    continue;
                std::string steps = own.steps;
                for (const int twin : {own.control, TwinOf(own)}) {
                    if (twin == 0)
                        break;
                    steps = Replaced(own.steps, own.control, twin);
                    snapshot_.Restore();
                    zelp::test::WriteHostFile(Path("after.txt"),
                                              q.changes[j].steps + "select 0x3020 " +
                                                  std::to_string(own.page) + "\n" + steps +
                                                  ShowAndTake(own));
                    const zelp::test::HostResult r =
                        Run({"sheet", "document", printer_, "--in", Path("app.dm"), "--script",
                             Path("after.txt"), "--out", Path("after.dm")});
                    if (r.out.find("control " + std::to_string(twin) + " is hidden") !=
                        std::string::npos)
                        continue;
                    Moment& m = q.madeAfter[j];
                    m.played = ClosedWithOk(r.status, r.out);
                    m.told = r.out.find("message box") != std::string::npos;
                    m.said = Said(r.out);
                    if (m.played)
                        m.job = PrintMany({Path("after.dm")}, false)[0];
                    break;
                }
            }
        }
    }
    // Another list of a case's setting on its page (the landscape twin of a
    // portrait list), 0 when none.
    int TwinOf(const Case& c) const {
        for (const Control& k : pageControls_[std::size_t(c.page)])
            if (k.item == c.item && c.item >= 0 && k.id != c.control && kListKinds.contains(k.kind))
                return k.id;
        return 0;
    }
    // Steps with every step on control from made on control to.
    static std::string Replaced(const std::string& steps, int from, int to) {
        const std::regex on("(^|\n)(\\w+) " + std::to_string(from) + "( |\n)");
        return std::regex_replace(steps, on, "$1$2 " + std::to_string(to) + "$3");
    }

    // A case whose steps before its page are made on its own page (the
    // switch its choice hangs under) as steps of that page, as Restore
    // Defaults takes a page's changes.
    static Case OnItsPage(Case c) {
        const std::string own = "select 0x3020 " + std::to_string(c.page) + "\n";
        if (c.before.rfind(own, 0) == 0 &&
            c.before.find("select 0x3020", own.size()) == std::string::npos) {
            c.steps = c.before.substr(own.size()) + c.steps;
            c.before.clear();
        }
        return c;
    }

    // Plays what play does from a machine where the administrator took the
    // device sheet's script device with OK: that machine is the one every
    // case starts from meanwhile, and the jobs printed on the set-up
    // machine are not taken for its own.  False when the device sheet did
    // not close with OK.
    template <typename Play> bool StartFrom(const std::string& device, Play play) {
        snapshot_.Restore();
        zelp::test::WriteHostFile(Path("start.txt"), device);
        const zelp::test::HostResult r =
            Run({"sheet", "device", printer_, "--script", Path("start.txt")});
        if (r.status != 0 || r.out.find("\nresult 1 (OK") == std::string::npos) {
            ADD_FAILURE() << "the device sheet did not close with OK: " << Tail(r.both());
            snapshot_.Restore();
            return false;
        }
        MachineSnapshot started;
        started.Take(machine_.root());
        std::map<std::string, JobSeen> printed;
        std::map<std::string, std::set<std::string>> told;
        std::swap(snapshot_, started);
        std::swap(printed_, printed);
        std::swap(told_, told);
        play();
        std::swap(snapshot_, started);
        std::swap(printed_, printed);
        std::swap(told_, told);
        snapshot_.Restore();
        return true;
    }
    std::size_t deviceStarts = 0; // device sheet's states sequences were played from

    // ---- Cancel, then the sheet again ------------------------------------

    // A program shows the sheet, the person makes each case's change and
    // presses Cancel; the program shows it again at once without handing in
    // a device mode and the person presses OK: nothing of the cancelled
    // changes comes back.  The cases of a batch are cancelled one after the
    // other, then one sheet is taken with OK.  The faults: each batch whose
    // OK handed out another device mode than a sheet taken with OK alone,
    // with what moved in its job.
    std::vector<std::string> CancelThenReopen(const std::vector<Case>& cases) {
        std::vector<std::string> faults;
        snapshot_.Restore();
        zelp::test::WriteHostFile(Path("take.txt"), "ok\n");
        const zelp::test::HostResult r = Run({"sheet", "document", printer_, "--script",
                                              Path("take.txt"), "--out", Path("untouched.dm")});
        EXPECT_TRUE(ClosedWithOk(r.status, r.out)) << Tail(r.both());
        const JobSeen untouched = PrintMany({Path("untouched.dm")}, false)[0];
        for (std::size_t first = 0; first < cases.size(); first += kBatchCases) {
            const std::size_t count = std::min(kBatchCases, cases.size() - first);
            std::vector<const Case*> batch;
            for (std::size_t k = 0; k < count; ++k)
                batch.push_back(&cases[first + k]);
            if (!CancelBatch(batch, untouched, faults)) {
                // (the job moved after a cancelled sheet wrote the machine,
                // a device setting applied on a page: each case again alone)
                for (const Case* c : batch)
                    if (!CancelBatch({c}, untouched, faults))
                        ++cancelTouched;
            }
        }
        return faults;
    }
    // False when the job moved and a sheet of the batch wrote the machine.
    bool CancelBatch(const std::vector<const Case*>& batch, const JobSeen& untouched,
                     std::vector<std::string>& faults) {
        snapshot_.Restore();
        zelp::test::WriteHostFile(Path("take.txt"), "ok\n");
        std::vector<std::string> args = {"sheet", "document", printer_};
        std::set<std::string> own = {Path("take.txt"), Path("again.dm"), Path("cancelled.dm")};
        std::string keys;
        for (std::size_t k = 0; k < batch.size(); ++k) {
            const Case& c = *batch[k];
            const std::string script = Path("cancel-" + std::to_string(k) + ".txt");
            zelp::test::WriteHostFile(
                script, c.before + "select 0x3020 " + std::to_string(c.page) + "\n" + c.opener +
                            c.inside + c.enable + c.steps + c.after +
                            (c.opener.empty() ? "" : "ok\n" + c.confirm) + "cancel\n");
            args.insert(args.end(), {"--script", script, "--out", Path("cancelled.dm")});
            own.insert(script);
            keys += "\n  " + c.key;
        }
        args.insert(args.end(), {"--script", Path("take.txt"), "--out", Path("again.dm")});
        const zelp::test::HostResult r = Run(args);
        const bool touched = snapshot_.Touched(own);
        const std::vector<std::string> sheets = Sections(r.out, "sheet", batch.size() + 1);
        const std::string moved =
            ClosedWithOk(0, sheets.back())
                ? Moved(untouched, PrintMany({Path("again.dm")}, false)[0])
                : " the sheet shown again did not close with OK: " + Tail(sheets.back());
        if (!moved.empty() && touched)
            return false;
        ++cancelBatches;
        if (!moved.empty())
            faults.push_back("the job of its OK moved:" + moved +
                             " after the cancelled changes of" + keys);
        return true;
    }

    // ---- Restore Defaults ------------------------------------------------

    // Each page's Restore Defaults after a change of every control in sight
    // on it (a case of each: its first choice), with a change on another
    // page made first: the job and the settings handed out are those of the
    // change on the other page alone, with the settings the page's button
    // keeps by design (kKeptByDefaults) as they were changed.  The faults,
    // by page.
    std::vector<std::string> RestoreDefaults(const std::vector<Case>& cases) {
        std::vector<std::string> faults;
        for (std::size_t page = 0; page < pageControls_.size(); ++page) {
            const auto button = std::find_if(
                pageControls_[page].begin(), pageControls_[page].end(), [](const Control& k) {
                    return kButtons.contains(k.kind) && !k.hidden && !k.disabled &&
                           k.symbol.ends_with(kDefaultsButton) && k.symbol != kPresetDefaults;
                });
            if (button == pageControls_[page].end())
                continue;
            std::string changes, kept, other, names;
            std::set<int> controls;
            for (const Case& c : cases) {
                if (c.lifted || c.current || !c.opener.empty() || !c.before.empty() ||
                    !c.enable.empty() || c.typed || c.item == kPresetItem)
                    continue;
                if (c.page != static_cast<int>(page)) {
                    if (other.empty() && c.page != 0) {
                        other = "select 0x3020 " + std::to_string(c.page) + "\n" + c.steps;
                        names = c.key;
                    }
                    continue;
                }
                if (!controls.insert(c.item).second)
                    continue;
                changes += c.steps;
                if (kKeptByDefaults.contains(c.item))
                    kept += c.steps;
            }
            if (changes.empty())
                continue;
            ++defaultsPages;
            const std::string select = "select 0x3020 " + std::to_string(page) + "\n";
            snapshot_.Restore();
            zelp::test::WriteHostFile(Path("defaults.txt"), other + select + changes +
                                                                ButtonStep(button->id) +
                                                                "ok\nok\nok\n");
            zelp::test::WriteHostFile(Path("expected.txt"), other + select + kept + "ok\nok\nok\n");
            const zelp::test::HostResult r =
                Run({"sheet", "document", printer_, "--in", Path("app.dm"), "--script",
                     Path("defaults.txt"), "--script", Path("expected.txt"), "--out",
                     Path("defaults.dm"), "--out", Path("expected.dm")});
            const std::vector<std::string> sheets = Sections(r.out, "sheet", 2);
            if (!ClosedWithOk(0, sheets[0]) || !ClosedWithOk(0, sheets[1])) {
                faults.push_back(
                    "page " + std::to_string(offered_[page]) +
                    ": the sheets of Restore Defaults did not close with OK: " + Tail(r.out));
                continue;
            }
            const std::vector<JobSeen> jobs =
                PrintMany({Path("defaults.dm"), Path("expected.dm")}, false);
            std::string moved = Moved(jobs[1], jobs[0]);
            // (and the settings the device mode hands out, printed or not)
            const std::vector<std::string> left = SettingsChanged(sheets[0]);
            const std::vector<std::string> wanted = SettingsChanged(sheets[1]);
            for (const std::string& set : left)
                if (std::find(wanted.begin(), wanted.end(), set) == wanted.end())
                    moved += " kept " + set + ";";
            if (!moved.empty())
                faults.push_back("page " + std::to_string(offered_[page]) + ": Restore Defaults " +
                                 std::to_string(button->id) + " after a change of " +
                                 std::to_string(controls.size()) + " controls (and " + names +
                                 " on another page) leaves:" + moved);
        }
        return faults;
    }

    // ---- OK, the sheet again, OK ---------------------------------------

    // Each case's change taken with OK, then the sheet shown again on the
    // device mode it handed out and taken with OK: the second OK hands out
    // the same device mode (the host's "nothing changed" and "items
    // changed: none").  The faults: each case whose second OK moved
    // something, with what it moved.
    std::vector<std::string> OkReopenOk(const std::vector<Case>& cases) {
        std::vector<std::string> faults;
        for (std::size_t first = 0; first < cases.size(); first += kBatchCases) {
            const std::size_t count = std::min(kBatchCases, cases.size() - first);
            snapshot_.Restore();
            zelp::test::WriteHostFile(Path("again.txt"), "ok\n");
            std::vector<std::string> args = {"sheet", "document", printer_};
            for (std::size_t k = 0; k < count; ++k) {
                const std::string n = std::to_string(k);
                zelp::test::WriteHostFile(Path("first-" + n + ".txt"), Script(cases[first + k]));
                args.insert(args.end(),
                            {"--in", Path("app.dm"), "--script", Path("first-" + n + ".txt"),
                             "--out", Path("first-" + n + ".dm"), "--in",
                             Path("first-" + n + ".dm"), "--script", Path("again.txt"), "--out",
                             Path("again-" + n + ".dm")});
            }
            const zelp::test::HostResult r = Run(args);
            const std::vector<std::string> sheets = Sections(r.out, "sheet", 2 * count);
            for (std::size_t k = 0; k < count; ++k) {
                const std::string& taken = sheets[2 * k];
                const std::string& again = sheets[2 * k + 1];
                if (!ClosedWithOk(0, taken))
                    continue;
                ++reopenedCases;
                constexpr std::string_view kUnmoved =
                    "output device mode:\n  nothing changed\nitems changed: none\n";
                if (again.find(kUnmoved) != std::string::npos)
                    continue;
                const std::size_t from = again.find("output device mode:\n");
                faults.push_back(cases[first + k].key + ": OK, the sheet again, OK " +
                                 (from == std::string::npos
                                      ? "did not close with OK: " + Tail(again)
                                      : "moved: " + again.substr(from + 20)));
            }
        }
        return faults;
    }
    std::size_t reopenedCases = 0;

    std::size_t laterUnplayable = 0;                         // later changes neither sheet makes
    std::map<std::string, std::size_t> laterUnplayableNeeds; // by what they need (NODE=VALUE)
    std::size_t unitChanges = 0;   // units installed or removed in the device sheet, played
    std::size_t trayChanges = 0;   // the trays' feed changed in the device sheet, played
    std::size_t answerChanges = 0; // the printer's answers to Options..., played
    std::size_t answerInSheet = 0; // of them taken in the case's own sheet
    std::size_t cancelBatches = 0, cancelTouched = 0, defaultsPages = 0;

    const JobSeen& Base() const { return base_; }
    const std::vector<int>& Dialogs() const { return dialogs_; }
    int controlCount = 0;
    std::size_t replayedAlone = 0;           // batches a sheet of which changed the machine
    std::size_t playedInSteps = 0;           // later sequences played one sheet at a time
    std::vector<std::string> unknownEntries; // shown entries that stand for no option
    std::vector<std::string> disagreements;  // cases whose job header and job differ
    std::vector<std::string> unread;   // cases whose device mode tells an application another job
    std::vector<std::string> unlifted; // hidden or greyed controls no shown control lifts
    std::size_t entriesRuled = 0;      // list entries their option's rules leave out or grey
    std::vector<std::string> liftedEntries;   // of them those played with the rules lifted
    std::vector<std::string> unliftedEntries; // the others, each with the reason

  private:
    // What the sheet told the user and the settings OK changed, for a
    // choice that reaches no job.
    static std::string Said(const std::string& out) {
        std::string said;
        std::istringstream in(out);
        bool changes = false;
        for (std::string line; std::getline(in, line);) {
            if (line.find("message box") != std::string::npos)
                said += line.substr(line.find("message box")) + "; ";
            if (changes)
                said += line.substr(line.find_first_not_of(' ')) + "; ";
            changes = changes || line.rfind("items changed", 0) == 0;
            if (line.rfind("items changed: none", 0) == 0)
                said += "no setting changed; ";
        }
        return said;
    }
    static std::string Tail(const std::string& text) {
        return text.size() > 600 ? text.substr(text.size() - 600) : text;
    }

    // Whether a sheet's output says it closed with OK (an OK left over
    // when it closed is no fault).
    static bool ClosedWithOk(int status, const std::string& out) {
        return (status == 0 || out.find(kLeftOver) != std::string::npos) &&
               out.find("result 1 (OK)") != std::string::npos;
    }

    // The jobs of device mode files, printed in one command: each printed,
    // or the job an equal device mode printed when the machine is as the
    // snapshot left it (untouched; a job follows from the device mode and
    // the machine alone).
    std::vector<JobSeen> PrintMany(const std::vector<std::string>& devmodes, bool untouched) {
        std::vector<std::string> bytes, printing;
        std::set<std::string> asked;
        for (const std::string& file : devmodes) {
            bytes.push_back(zelp::test::ReadHostFile(file));
            if ((!untouched || !printed_.contains(bytes.back())) &&
                asked.insert(bytes.back()).second)
                printing.push_back(file);
        }
        std::map<std::string, JobSeen> fresh;
        if (!printing.empty()) {
            std::vector<std::string> args = {"print", printer_};
            for (const std::string& file : printing)
                args.insert(args.end(), {"--devmode", file});
            const zelp::test::HostResult r = Run(args);
            EXPECT_EQ(r.status, 0) << Tail(r.both());
            const std::vector<std::string> parts = Sections(r.out, "device mode", printing.size());
            for (std::size_t i = 0; i < printing.size(); ++i)
                fresh[zelp::test::ReadHostFile(printing[i])] = JobOf(parts[i]);
        }
        std::vector<JobSeen> jobs;
        for (const std::string& b : bytes) {
            const auto made = fresh.find(b);
            jobs.push_back(made != fresh.end() ? made->second : printed_.at(b));
            if (untouched && made != fresh.end())
                printed_[b] = made->second;
        }
        return jobs;
    }

    // What "job header --settings --devmode FILE" tells of device mode
    // files, asked in one command (each device mode asked once while the
    // machine is untouched).
    std::vector<std::set<std::string>> HeadersMany(const std::vector<std::string>& devmodes,
                                                   bool untouched) {
        std::vector<std::string> bytes, asking;
        std::set<std::string> asked;
        for (const std::string& file : devmodes) {
            bytes.push_back(zelp::test::ReadHostFile(file));
            if ((!untouched || !told_.contains(bytes.back())) && asked.insert(bytes.back()).second)
                asking.push_back(file);
        }
        std::map<std::string, std::set<std::string>> fresh;
        if (!asking.empty()) {
            std::vector<std::string> args = {"job", "header", printer_, "--settings"};
            for (const std::string& file : asking)
                args.insert(args.end(), {"--devmode", file});
            const zelp::test::HostResult r = Run(args);
            const std::vector<std::string> parts = Sections(r.out, "device mode", asking.size());
            for (std::size_t i = 0; i < asking.size(); ++i)
                fresh[zelp::test::ReadHostFile(asking[i])] =
                    r.status == 0
                        ? Told(parts[i])
                        : std::set<std::string>{"job header --settings failed: " + Tail(r.both())};
        }
        std::vector<std::set<std::string>> told;
        for (const std::string& b : bytes) {
            const auto made = fresh.find(b);
            told.push_back(made != fresh.end() ? made->second : told_.at(b));
            if (untouched && made != fresh.end())
                told_[b] = made->second;
        }
        return told;
    }

    // The job a print's output names ("job file: ..."), read back.
    JobSeen JobOf(const std::string& out) const {
        constexpr std::string_view kJobFile = "job file: ";
        const std::size_t at = out.find(kJobFile);
        if (at == std::string::npos)
            return {};
        const std::size_t from = at + kJobFile.size();
        const std::string path = out.substr(from, out.find('\n', from) - from);
        return ReadJob(machine_.Host(std::u16string(path.begin(), path.end())));
    }

    // The job of a device mode file (none: the printer's defaults).
    JobSeen Print(const std::string& devmode) const {
        std::vector<std::string> args = {"print", printer_};
        if (!devmode.empty())
            args.insert(args.end(), {"--devmode", devmode});
        const zelp::test::HostResult r = Run(args);
        EXPECT_EQ(r.status, 0) << r.both();
        return r.status == 0 ? JobOf(r.out) : JobSeen{};
    }

    std::vector<Control> PageControls(int page) const {
        const zelp::test::HostResult r = Run({"ui", "controls", printer_, std::to_string(page)});
        EXPECT_EQ(r.status, 0) << r.both();
        return ParseControls(r.out);
    }

    // Whether the matrix plays a control of that kind (a box, a radio
    // button, a list, a number, a text).
    static bool Playable(const Control& c) {
        return c.kind == kCheckBox || c.kind == kRadio || c.kind == kTree ||
               kListKinds.contains(c.kind) || c.kind == kNumericEdit ||
               kSpinKinds.contains(c.kind) || kSliderKinds.contains(c.kind) ||
               kTextEdits.contains(c.kind);
    }
    static bool OpensDialog(const Control& c) {
        return kButtons.contains(c.kind) && !kInPlaceButtons.contains(c.id) && !c.hidden &&
               !c.disabled;
    }
    static std::string ButtonStep(int id) { return "click " + std::to_string(id) + "\n"; }
    // A chapter dialog's case: the lines of the chapter it adds.
    static void ChapterLines(Case& c) {
        const std::string choice = c.key.substr(c.key.rfind('\t') + 1);
        for (const EntryLines& e : kChapterLines) {
            if (e.control != c.control || (std::string(e.choice) != "*" && e.choice != choice))
                continue;
            const std::string command = c.lines.empty() ? "" : c.lines[0];
            std::vector<std::string> lines;
            for (std::string line : e.lines) {
                const std::size_t at = line.find("%s");
                if (at != std::string::npos && command.empty())
                    return;
                if (at != std::string::npos)
                    line.replace(at, 2, command);
                lines.push_back(line);
            }
            c.lines = lines;
            c.text.clear();
            return;
        }
    }
    static const DialogSetUp* SetUpOf(int dialog) {
        for (const DialogSetUp& s : kDialogSetUps)
            if (s.dialog == dialog)
                return &s;
        return nullptr;
    }

    // Steps on other pages (before) and on the page (steps, a dialog's
    // button among them) come first; dialog: a dialog is opened.
    Surveyed Survey(int index, const std::string& before, const std::string& steps, bool dialog) {
        snapshot_.Restore();
        zelp::test::WriteHostFile(Path("step.txt"),
                                  before + "select 0x3020 " + std::to_string(index) + "\n" + steps +
                                      "dump\ncancel\n" + (steps.empty() ? "" : "cancel\n"));
        const zelp::test::HostResult r =
            shard_.device ? Run({"sheet", "device", printer_, "--script", Path("step.txt")})
                          : Run({"sheet", "document", printer_, "--in", Path("app.dm"), "--script",
                                 Path("step.txt")});
        Surveyed seen;
        seen.dump = r.out;
        const std::regex shown(R"re(\ndialog (\d+) \S+ shown)re");
        std::smatch m;
        if (dialog) {
            if (!std::regex_search(r.out, m, shown))
                return seen;
            seen.dialog = std::stoi(m[1].str());
        }
        const std::regex list(R"re((?:ComboBox|ListBox) (\d+) .* count=\d+(?: data=([-\d,]+))?)re");
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) {
            if (!std::regex_search(line, m, list))
                continue;
            seen.selected[std::stoi(m[1].str())] = DumpProperty(line, "cursel", -1);
            std::vector<long>& data = seen.entries[std::stoi(m[1].str())];
            std::istringstream cells(m[2].str());
            for (std::string cell; std::getline(cells, cell, ',');)
                data.push_back(std::stol(cell));
        }
        return seen;
    }

    // Every setting's option list, asked once.
    const Setting* SettingOf(int item) {
        if (settings_.empty()) {
            const zelp::test::HostResult r = Run({"options", printer_, "--all", "--json"});
            EXPECT_EQ(r.status, 0) << r.both();
            settings_ = ParseSettings(r.out);
        }
        const auto at = settings_.find(item);
        return at != settings_.end() ? &at->second : nullptr;
    }

    // The setting of a node: the one the node names, the one of the node it
    // stands for (or that stands for it), or the item a "ZPD_<item>" node
    // is named after.
    const Setting* SettingOfNode(const std::string& node) {
        SettingOf(0);
        const auto self = nodes_.find(node);
        const std::string identity = self != nodes_.end() ? self->second.identity : "";
        for (const auto& [id, s] : settings_)
            if (s.node == node)
                return &s;
        for (const auto& [id, s] : settings_) {
            const auto other = nodes_.find(s.node);
            if ((!identity.empty() && s.node == identity) ||
                (other != nodes_.end() && other->second.identity == node) ||
                "ZPD_" + s.name == node)
                return &s;
        }
        return nullptr;
    }

    // A value a condition names: a number, or an option's name.
    static bool ValueOf(const Setting& s, const std::string& word, long& value) {
        char* end = nullptr;
        value = std::strtol(word.c_str(), &end, 0);
        if (!word.empty() && *end == 0)
            return true;
        for (const Choice& ch : s.choices) {
            if (ch.symbol == word) {
                value = ch.value;
                return true;
            }
        }
        return false;
    }

    // The user's step that gives a setting a value through a control in
    // sight of a page: its box clicked, its radio button clicked, its
    // list's entry picked ("" when none does).
    std::string StepTo(const std::vector<Control>& controls, const Setting& s, long value) const {
        for (const Control& c : controls) {
            if (c.item != s.id || c.hidden || c.disabled)
                continue;
            if (c.kind == kCheckBox && (value == 0 || value == 1))
                return "click " + std::to_string(c.id) + "\n";
            if (c.kind == kRadio && radios_.contains(c.id) &&
                radios_.at(c.id) == std::make_pair(s.id, value))
                return "click " + std::to_string(c.id) + "\n";
            if (kListKinds.contains(c.kind)) {
                const auto ch = std::find_if(s.choices.begin(), s.choices.end(),
                                             [&](const Choice& o) { return o.value == value; });
                const bool opens = ch != s.choices.end() &&
                                   ChoiceOpensDialog(rules_, c.symbol, s.node, ch->symbol);
                return "select " + std::to_string(c.id) + " " +
                       std::to_string(EntryOf(s.id, value)) + "\n" + (opens ? kFillDialog : "");
            }
        }
        return "";
    }

    // The step that gives a setting a value as StepTo does, or through a
    // control in sight that rules grey on a fresh sheet when the values
    // given before it (by setting; the others as the sheet holds them)
    // lift those rules, as the switch clicked first lifts the list it greys.
    std::string StepLiftedTo(const std::vector<Control>& controls, const Setting& s, long value,
                             const std::map<int, long>& given) {
        if (std::string step = StepTo(controls, s, value); !step.empty())
            return step;
        for (const Control& c : controls) {
            if (c.item != s.id || c.hidden || !c.disabled)
                continue;
            std::vector<Need> needs;
            const std::vector<std::string> judges = RulesOverControl(rules_, c.symbol, s.node, "");
            if (judges.empty() || !LiftingNeeds(rules_, judges, needs))
                continue;
            const bool lifted = std::all_of(needs.begin(), needs.end(), [&](const Need& n) {
                const Setting* other = SettingOfNode(n.node);
                const bool negated = n.value.rfind(kOther, 0) == 0;
                long wanted = 0;
                if (other == nullptr ||
                    !ValueOf(*other, negated ? n.value.substr(1) : n.value, wanted))
                    return false;
                const auto at = given.find(other->id);
                const long held = at != given.end() ? at->second : other->value;
                return negated ? held != wanted : held == wanted;
            });
            Control live = c;
            live.disabled = false;
            if (std::string step = lifted ? StepTo({live}, s, value) : ""; !step.empty())
                return step;
        }
        return "";
    }

    const NodeCommands* Node(const std::string& name) const {
        auto at = nodes_.find(name);
        if (at == nodes_.end())
            return nullptr;
        if (!at->second.identity.empty() && nodes_.contains(at->second.identity))
            return &nodes_.at(at->second.identity);
        return &at->second;
    }

    // The lines an option of a node sends ("" for none).
    std::vector<std::string> OptionLines(const std::string& node, const std::string& symbol) const {
        const NodeCommands* n = Node(node);
        if (n == nullptr || !n->bySymbol.contains(symbol))
            return {};
        const std::string& text = n->bySymbol.at(symbol);
        if (text.empty())
            return {};
        return CommandLines(n->prefix + text + n->suffix);
    }

    // The first other entry of a list of texts that typing its first letter
    // reaches from the entry shown first (the next one it begins, going
    // round), beside the one the down arrow key reaches; kNoEntry when none.
    long LetterReached(const Setting& s, int item, const std::vector<long>& shown, long selected,
                       long keyed) const {
        const long n = static_cast<long>(shown.size());
        std::vector<std::string> letters;
        for (const long data : shown) {
            const auto ch = std::find_if(s.choices.begin(), s.choices.end(), [&](const Choice& o) {
                return EntryOf(item, o.value) == data;
            });
            letters.push_back(ch != s.choices.end() ? LowerLetter(FirstLetter(ch->text)) : "");
        }
        for (long i = 0; i < n; ++i) {
            if (i == selected || shown[std::size_t(i)] == keyed || letters[std::size_t(i)].empty())
                continue;
            for (long step = 1; step <= n; ++step) {
                const long at = (std::max(selected, -1L) + step + n) % n;
                if (letters[std::size_t(at)] == letters[std::size_t(i)]) {
                    if (at == i)
                        return shown[std::size_t(i)];
                    break;
                }
            }
        }
        return kNoEntry;
    }

    // The entry data a list shows a stored value by: the option value it
    // stands for (the item's value map, where it has one: the paper list's
    // postcard is option 13481, while its option 43 is A6; a preset list's
    // entries are the presets' option values), else the value itself.
    long EntryOf(int item, long value) const {
        const auto entry = presetEntries_.find(value);
        if (item == kPresetItem && entry != presetEntries_.end())
            return entry->second;
        const auto option = optionOf_.find({item, value});
        return option != optionOf_.end() ? option->second : value;
    }

    // The entries of the lists of a page or dialog, as seen in the state
    // from gives, that their option's own rules leave out or grey there,
    // each played with those rules lifted: the settings the rules'
    // negations need given through controls in sight, the page or dialog
    // surveyed again in that state, and the entry then in its list picked
    // as a person picks it.  An entry no control in sight lifts is named
    // with the reason (unliftedEntries).  only: the controls that state
    // shows of those a fresh sheet hides or greys (none: those it shows).
    void AddLiftedEntries(const std::vector<Control>& controls, const std::set<int>* only,
                          const Surveyed& seen, const std::string& where, int page,
                          const Opening* opening, const Lift& from, std::vector<Case>& cases) {
        struct Entry {
            Control control;
            const Setting* setting;
            Choice choice;
            std::string name;
        };
        std::map<std::string, std::pair<Lift, std::vector<Entry>>> byLift;
        for (Control c : controls) {
            if (only != nullptr && !only->contains(c.id))
                continue;
            if (only != nullptr)
                c.hidden = c.disabled = false;
            if (c.hidden || c.disabled || c.item < 0 || !kListKinds.contains(c.kind) ||
                c.symbol == kInstalledOptionList)
                continue;
            const Setting* s = SettingOf(c.item);
            if (s == nullptr || s->choices.empty())
                continue;
            const auto shown = seen.entries.find(c.id);
            for (const Choice& ch : s->choices) {
                const long data = EntryOf(c.item, ch.value);
                const bool listed = shown != seen.entries.end() &&
                                    std::find(shown->second.begin(), shown->second.end(), data) !=
                                        shown->second.end();
                const std::string key = std::string(SampleName(shard_.sample)) + "\t" + where +
                                        "\t" + std::to_string(c.id) + "\t" +
                                        std::to_string(ch.value);
                if ((listed && ch.allowed) || ch.current || liftedEntryKeys_.contains(key))
                    continue;
                const std::vector<std::string> judges =
                    RulesOverEntry(rules_, c.symbol, s->node, ch.symbol);
                if (judges.empty())
                    continue;
                liftedEntryKeys_.insert(key);
                ++entriesRuled;
                Entry entry{c, s, ch,
                            where + " " + std::to_string(c.id) + " " + c.symbol + " entry " +
                                std::to_string(ch.value) + " (" + ch.keyword + ")"};
                const Lift lift =
                    LiftBy(judges, s, entry.name, page, opening != nullptr ? &controls : nullptr,
                           from, unliftedEntries);
                if (!lift.possible)
                    continue;
                auto& group = byLift[lift.before + "\n" + lift.onPage + "\n" + lift.inDialog];
                group.first = lift;
                group.second.push_back(entry);
            }
        }
        for (auto& [key, group] : byLift) {
            const Lift& lift = group.first;
            const LiftedView view = SurveyLifted(lift, page, opening, controls);
            const Surveyed& again = view.seen;
            for (const Entry& e : group.second) {
                const long data = EntryOf(e.control.item, e.choice.value);
                const std::string line = ShownControlLine(again.dump, e.control.id);
                const auto list = again.entries.find(e.control.id);
                if (line.empty() || line.find(" disabled") != std::string::npos) {
                    unliftedEntries.push_back(e.name + ": its list is hidden or greyed with " +
                                              lift.how);
                    continue;
                }
                if (list == again.entries.end() ||
                    std::find(list->second.begin(), list->second.end(), data) ==
                        list->second.end()) {
                    unliftedEntries.push_back(e.name + ": still left out with " + lift.how);
                    continue;
                }
                Case k = EntryCase(e.control, *e.setting, e.choice, data, where);
                k.opener = view.opener;
                k.page = page;
                MarkLifted(k, lift, view);
                liftedEntries.push_back(e.name + " with " + lift.how);
                cases.push_back(std::move(k));
            }
        }
    }

    // The case of one entry of a list, picked as a person picks it: a click
    // on the entry shown (the setting's choice, its entry's data), and a
    // dialog the choice opens filled and taken.
    Case EntryCase(const Control& c, const Setting& s, const Choice& ch, long data,
                   const std::string& where) const {
        Case k;
        k.key = std::string(SampleName(shard_.sample)) + "\t" + where + "\t" +
                std::to_string(c.id) + "\t" + std::to_string(ch.value);
        k.word = ch.keyword;
        k.current = ch.current;
        k.shownEntry = data;
        k.steps =
            k.current ? "" : "select " + std::to_string(c.id) + " " + std::to_string(data) + "\n";
        if (!k.current && ChoiceOpensDialog(rules_, c.symbol, s.node, ch.symbol))
            k.steps += kFillDialog;
        k.lines = OptionLines(s.node, ch.symbol.empty() ? ch.keyword : ch.symbol);
        k.control = c.id;
        k.languageBound = kLanguageBoundControls.contains(c.id);
        k.node = s.node;
        k.symbol = c.symbol;
        k.item = c.item;
        return k;
    }

    void AddCases(const std::vector<Control>& controls, const Surveyed& seen,
                  const std::string& where, const std::string& opener, int page,
                  std::vector<Case>& cases) {
        for (const Control& c : controls) {
            if (c.hidden || c.disabled || c.item < 0)
                continue;
            const Setting* s = SettingOf(c.item);
            const std::size_t before = cases.size();
            const std::string key = std::string(SampleName(shard_.sample)) + "\t" + where + "\t" +
                                    std::to_string(c.id) + "\t";
            auto add = [&](Case k) {
                k.opener = opener;
                k.page = page;
                k.control = c.id;
                k.languageBound = kLanguageBoundControls.contains(c.id);
                k.node = s != nullptr ? s->node : "";
                k.symbol = c.symbol;
                k.item = c.item;
                cases.push_back(std::move(k));
            };
            if (c.kind == kCheckBox) {
                // (a box of a setting that offers no option list: its value as shown)
                const bool checked = s != nullptr ? s->value != 0 : c.value != "0";
                for (const bool on : {true, false}) {
                    Case k;
                    k.key = key + (on ? "on" : "off");
                    k.current = checked == on;
                    k.steps = k.current ? "" : "click " + std::to_string(c.id) + "\n";
                    k.shownChecked = on ? 1 : 0;
                    if (s != nullptr)
                        k.lines = OptionLines(s->node, on ? "True" : "False");
                    add(k);
                }
            } else if (c.kind == kRadio) {
                Case k;
                k.key = key + "on";
                k.steps = "click " + std::to_string(c.id) + "\n";
                k.shownChecked = 1;
                if (s != nullptr && radios_.contains(c.id)) {
                    const long value = radios_.at(c.id).second;
                    k.current = s->value == value;
                    for (const Choice& ch : s->choices)
                        if (ch.value == value)
                            k.lines = OptionLines(s->node, ch.symbol);
                } else {
                    k.current = c.value == std::to_string(c.id);
                }
                if (k.current)
                    k.steps.clear();
                add(k);
            } else if (c.kind == kTree && s != nullptr) {
                for (const Choice& ch : s->choices) {
                    Case k;
                    k.key = key + std::to_string(ch.value);
                    k.current = ch.current;
                    k.steps = k.current ? ""
                                        : "select " + std::to_string(c.id) + " " +
                                              std::to_string(ch.value) + "\n";
                    add(k);
                }
            } else if (kListKinds.contains(c.kind) && s != nullptr) {
                // Each entry the list shows, clicked as the user clicks it;
                // the one after the entry shown first reached with the
                // down arrow key, as the user also moves in a list.
                const auto shown = seen.entries.find(c.id);
                const std::vector<long> shownData =
                    shown != seen.entries.end() ? shown->second : std::vector<long>{};
                const auto selected = seen.selected.find(c.id);
                const long keyed = selected != seen.selected.end() && selected->second >= 0 &&
                                           selected->second + 1 < long(shownData.size())
                                       ? shownData[std::size_t(selected->second) + 1]
                                       : kNoEntry;
                const long lettered =
                    kTextListKinds.contains(c.kind) && selected != seen.selected.end()
                        ? LetterReached(*s, c.item, shownData, selected->second, keyed)
                        : kNoEntry;
                for (const long data : shownData) {
                    if (s->choices.empty()) {
                        // A list of a number (the stamps): its entries by their data.
                        Case k;
                        k.key = key + std::to_string(data);
                        k.current = data == s->value;
                        k.shownEntry = data;
                        k.steps = k.current ? ""
                                            : "select " + std::to_string(c.id) + " " +
                                                  std::to_string(data) + "\n";
                        add(k);
                        continue;
                    }
                    const auto ch =
                        std::find_if(s->choices.begin(), s->choices.end(), [&](const Choice& o) {
                            return EntryOf(c.item, o.value) == data;
                        });
                    if (ch == s->choices.end()) {
                        unknownEntries.push_back(key + std::to_string(data));
                        continue;
                    }
                    if (!ch->allowed)
                        continue;
                    Case k;
                    k.key = key + std::to_string(ch->value);
                    k.word = ch->keyword;
                    k.current = ch->current;
                    k.shownEntry = data;
                    k.steps = k.current ? ""
                                        : "select " + std::to_string(c.id) + " " +
                                              std::to_string(data) + "\n";
                    if (!k.current && data == keyed) {
                        k.picked = k.steps;
                        k.steps = "focus " + std::to_string(c.id) + "\nkey DOWN\n";
                    }
                    if (!k.current && data == lettered) {
                        k.picked = k.steps;
                        k.typed = true;
                        k.steps = "type " + std::to_string(c.id) + " \"" +
                                  ScriptText(FirstLetter(ch->text)) + "\"\n";
                    }
                    // A choice that opens a dialog (the custom size's): the
                    // person fills it and takes OK before going on.
                    if (!k.current && ChoiceOpensDialog(rules_, c.symbol, s->node, ch->symbol)) {
                        k.steps += kFillDialog;
                        if (!k.picked.empty())
                            k.picked += kFillDialog;
                    }
                    k.lines = OptionLines(s->node, ch->symbol.empty() ? ch->keyword : ch->symbol);
                    add(k);
                }
            } else if (c.kind == kNumericEdit && s != nullptr && s->numeric) {
                Case k;
                const long mid = (s->minimum + s->maximum) / 2;
                const long value = mid != s->value ? mid : s->minimum;
                k.key = key + "value";
                k.steps = "set " + std::to_string(c.id) + " " + std::to_string(value) + "\n";
                const NodeCommands* n = Node(s->node);
                k.prefix = n != nullptr ? n->prefix : "";
                add(k);
            } else if ((kSpinKinds.contains(c.kind) || kSliderKinds.contains(c.kind)) &&
                       s != nullptr && s->numeric) {
                Case k;
                k.key = key + "step";
                const bool up = s->value < s->maximum;
                k.steps =
                    kSpinKinds.contains(c.kind)
                        ? "scroll " + std::to_string(c.id) + (up ? " LINEUP" : " LINEDOWN") + "\n"
                        : "scroll " + std::to_string(c.id) + " THUMB " +
                              std::to_string((s->minimum + s->maximum) / 2) + "\n";
                const NodeCommands* n = Node(s->node);
                k.prefix = n != nullptr ? n->prefix : "";
                add(k);
            } else if (kTextEdits.contains(c.kind)) {
                Case k;
                k.key = key + "text";
                const auto file = kTypedFiles.find(c.id);
                k.text = file != kTypedFiles.end() ? file->second : kTypedText;
                k.steps = "type " + std::to_string(c.id) + " \"" + ScriptText(k.text) + "\"\n";
                const auto confirmed = kConfirmedTexts.find(c.id);
                if (confirmed != kConfirmedTexts.end())
                    k.confirm = "type " + std::to_string(confirmed->second) + " \"" +
                                ScriptText(k.text) + "\"\n";
                add(k);
            }
            if (cases.size() > before)
                ++controlCount;
        }
        AddInstalledOptions(controls, where, page, cases);
    }

    // The device sheet's installed options: the list picks an option, the
    // two radio buttons beside it say whether it is installed; each option
    // is set both ways.
    void AddInstalledOptions(const std::vector<Control>& controls, const std::string& where,
                             int page, std::vector<Case>& cases) {
        const auto list = std::find_if(controls.begin(), controls.end(), [](const Control& c) {
            return c.symbol == kInstalledOptionList;
        });
        if (list == controls.end() || list->hidden || list->disabled)
            return;
        const Setting* s = SettingOf(list->item);
        if (s == nullptr)
            return;
        for (const Choice& ch : s->choices) {
            for (const Control& radio : controls) {
                if (radio.symbol != kInstalledRadios || radio.hidden || radio.disabled)
                    continue;
                Case k;
                k.key = std::string(SampleName(shard_.sample)) + "\t" + where + "\t" +
                        std::to_string(list->id) + "+" + std::to_string(radio.id) + "\t" +
                        std::to_string(ch.value);
                k.word = ch.text;
                k.page = page;
                k.steps = "select " + std::to_string(list->id) + " " +
                          std::to_string(EntryOf(list->item, ch.value)) + "\nclick " +
                          std::to_string(radio.id) + "\n";
                cases.push_back(k);
            }
        }
    }

    Shard shard_;
    const zelp::test::TempMachine& machine_;
    mutable HostSession session_;
    std::string printer_;
    std::map<std::string, NodeCommands> nodes_;
    DescriptionRules rules_;
    std::map<std::string, std::vector<std::string>> keywords_; // node -> its options' keywords
    std::vector<Control> documentPage_; // a device sheet's: the document sheet's first page
    std::vector<Unit> units_;           // the device sheet's units (Units)
    bool unitsRead_ = false;
    bool talksBack_ = false;                // the printer is asked for its installed options
    std::map<int, long> unitBase_;          // every item's value as the shard sets up
    std::map<std::string, int> itemOfNode_; // the item of a description node
    std::map<int, std::string> nodeOfItem_; // and the node of an item
    std::vector<std::vector<Control>> pageControls_;             // by the page's index
    std::map<std::string, std::vector<Control>> dialogControls_; // by the opener
    std::set<std::string> liftedEntryKeys_;                      // the entries AddLiftedEntries met
    std::vector<std::vector<Control>> dialogLists_;              // every dialog's controls
    std::map<std::string, JobSeen> enabledBases_;                // by the enabling steps
    std::map<int, std::pair<int, long>> radios_;
    std::map<long, int> presetEntries_;            // preset number -> its entry's data
    std::map<std::pair<int, long>, int> optionOf_; // (item, stored value) -> option value
    std::map<int, Setting> settings_;
    std::map<long, std::pair<long, long>> papers_; // the device capabilities' papers: width, length
    std::vector<int> offered_;
    std::vector<int> dialogs_;
    JobSeen base_;
    std::map<std::string, JobSeen> dialogBases_; // a dialog's opener -> its unchanged job
    MachineSnapshot snapshot_;
    std::map<std::string, JobSeen> printed_; // device mode -> its job, on the untouched machine
    std::map<std::string, std::set<std::string>> told_; // device mode -> its job header's lines
};

} // namespace control_matrix_test
