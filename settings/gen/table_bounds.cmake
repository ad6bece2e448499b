# The sizes of the built-in tables (settings/table_bounds.h: item count and id
# runs, allowed-value lists, symbol, message, page and control counts) from
# settings/data/.
zelp_generate_at_configure(
  WHAT "the table bounds"
  SCRIPT table_bounds.py
  HEADER settings/table_bounds.h
  DATA items.tsv item_allowed_values.tsv symbols.tsv messages.tsv pages.tsv controls.tsv)
