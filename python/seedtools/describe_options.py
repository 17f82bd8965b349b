"""The seeddesc options of the project's own route.

Every place that describes a pocket for a search (the command line prepare
prints, the evaluation set, the workflow and the demo) takes them from here:
pockets described with different options do not compare.
"""

SEEDDESC_OPTIONS = ("-vis",)
