# The typed symbol and message ids (settings/symbol_ids.h) from
# settings/data/symbols.tsv and messages.tsv.
zelp_generate_at_configure(
  WHAT "the symbol and message ids"
  SCRIPT symbol_ids.py
  HEADER settings/symbol_ids.h
  DATA symbols.tsv messages.tsv)
