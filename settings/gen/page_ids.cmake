# The typed page, control and control-kind ids (settings/page_ids.h) from
# settings/data/pages.tsv, controls.tsv and control_kinds.tsv, and the rows
# of a page that stay together from row_blocks.tsv.
zelp_generate_at_configure(
  WHAT "the page, control and kind ids"
  SCRIPT page_ids.py
  HEADER settings/page_ids.h
  DATA pages.tsv controls.tsv control_kinds.tsv row_blocks.tsv)
